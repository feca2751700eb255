// A trace of the line for service: every frame and raw block written to the sensor and taken off
// the line, one line of text each: the time (seconds since the trace began, monotonic), the port,
// the direction and the bytes in hex.
//
//   0.000000 COM1 TX 00 55 00 05 00 00 ...       a request frame written
//   0.004213 COM1 RX 00 AA 00 05 00 00 ...       a whole reply frame, as framed
//   0.010518 COM1 RX-RAW 4B 2D 56 4F ...         a raw block (firmware text, video samples)
//   0.011002 COM1 RX-DROP 13 37                  bytes that began no reply, dropped
//
// Lines are kept in memory and handed to the sink in pieces: when a request has just been
// written (the sensor is answering meanwhile) and a quarter of a second has passed, or much has
// gathered; and whenever Flush is called (the end of a command, the window closing). A sink that
// fails stops the trace; its error is kept for the program to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace kvor::app {

class LineTrace {
 public:
  enum class Direction : std::uint8_t { Sent, Received, ReceivedRaw, Dropped };
  using Sink = std::function<std::error_code(std::string_view bytes)>;

  // `start` is the Timer() reading the times count from.
  LineTrace(Sink sink, double start);
  ~LineTrace();
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;

  // One frame or block at Timer() reading `at`; nothing once the trace has stopped.
  void Record(double at, int port, Direction direction, const std::uint8_t* bytes,
              std::size_t count);
  // A request has just been written: hands what has gathered to the sink when it is due.
  void RequestWritten(double now);
  // Hands everything gathered to the sink now.
  void Flush();

  // Why the sink failed, once it has: the trace records nothing more.
  const std::error_code& Failure() const { return failure_; }

 private:
  Sink sink_;
  double start_ = 0.0;
  double lastFlush_ = 0.0;
  std::string pending_;
  std::error_code failure_;
};

}  // namespace kvor::app
