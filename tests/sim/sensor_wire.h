// Test side of the wire: request frames written out byte by byte, reply words read back, and a
// small harness that sends a request to the simulated sensor and collects what comes back.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sim/sensor_model.h"

namespace kvor::sim::test {

using Bytes = std::vector<std::uint8_t>;
using RequestBytes = std::array<std::uint8_t, 36>;

inline constexpr int kBaud19200 = 19200;
inline constexpr double kByte19200 = 10.0 / 19200.0;

// 00 55, code, argument, then up to 15 data words, high byte first; missing words are zero.
inline RequestBytes Request(std::uint16_t code, std::uint16_t argument = 0,
                            std::initializer_list<std::uint16_t> words = {}) {
  RequestBytes frame{};
  frame[0] = 0x00;
  frame[1] = 0x55;
  frame[2] = static_cast<std::uint8_t>(code >> 8);
  frame[3] = static_cast<std::uint8_t>(code & 0xFF);
  frame[4] = static_cast<std::uint8_t>(argument >> 8);
  frame[5] = static_cast<std::uint8_t>(argument & 0xFF);
  std::size_t at = 6;
  for (const std::uint16_t w : words) {
    if (at + 1 >= frame.size()) break;
    frame[at] = static_cast<std::uint8_t>(w >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(w & 0xFF);
    at += 2;
  }
  return frame;
}

inline RequestBytes RequestWithRecord(std::uint16_t code, std::uint16_t argument,
                                      const std::array<std::uint16_t, 15>& words) {
  RequestBytes frame = Request(code, argument);
  for (std::size_t i = 0; i < words.size(); ++i) {
    frame[6 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    frame[7 + 2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
  }
  return frame;
}

inline std::uint16_t WordAt(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>((bytes.at(offset) << 8) | bytes.at(offset + 1));
}

// A 32-bit value whose low word stands at `offset` and high word right after it.
inline std::int32_t PairAt(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(WordAt(bytes, offset)) |
                                   (static_cast<std::uint32_t>(WordAt(bytes, offset + 2)) << 16));
}

// Generic replies carry data word i at byte 6 + 2i; measurement replies word i at byte 4 + 2i.
inline std::uint16_t DataWord(const Bytes& reply, int i) {
  return WordAt(reply, 6 + 2 * i);
}
inline std::uint16_t MeasurementWord(const Bytes& reply, int i) {
  return WordAt(reply, 4 + 2 * i);
}
inline std::int32_t MeasurementPair(const Bytes& reply, int i) {
  return PairAt(reply, 4 + 2 * i);
}

struct Received {
  Bytes bytes;
  double lastByteAt = -1.0;
};

// Takes every byte the sensor delivers up to `until`, noting when the last one arrived.
inline Received Collect(SensorModel& sensor, double until, int pcBaud = kBaud19200) {
  Received r;
  for (;;) {
    const double due = sensor.NextDueTime();
    if (!(due <= until)) break;
    const std::size_t before = r.bytes.size();
    sensor.TakeDue(due, pcBaud, r.bytes);
    if (r.bytes.size() > before) r.lastByteAt = due;
  }
  return r;
}

// Sends requests at a running clock and collects each answer; the clock then moves on past it.
class Link {
 public:
  explicit Link(SensorModel& sensor, int baud = kBaud19200) : sensor_(sensor), baud_(baud) {}

  Received Ask(const RequestBytes& frame, double window = 0.5) {
    const double sent = now_;
    sensor_.Receive(frame.data(), frame.size(), sent, baud_);
    Received r = Collect(sensor_, sent + window, baud_);
    now_ = sent + window;
    return r;
  }

  double Now() const { return now_; }
  void SetNow(double t) { now_ = t; }
  void SetBaud(int baud) { baud_ = baud; }

 private:
  SensorModel& sensor_;
  int baud_;
  double now_ = 1.0;
};

}  // namespace kvor::sim::test
