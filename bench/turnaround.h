// The program's own turnaround on the line: from the moment the last byte of a reply is readable
// to the moment the program hands the next request to the driver (the write call; how long the
// call itself takes is reported beside it). kvor-mz-sim notes the time of every write to its
// terminal and of every read from it (--write-times); the program's writes and reads are timed
// here, on the same monotonic clock.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/serial_port.h"

namespace kvor::bench {

inline long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The serial layer with the time of every write that went out whole.
class TimedPorts : public com232::SerialPorts {
 public:
  explicit TimedPorts(com232::SerialPorts& ports) : ports_(ports) {
    writes_.reserve(1 << 20);
    calls_.reserve(1 << 20);
    reads_.reserve(1 << 20);
  }

  void Record(bool on) { recording_ = on; }
  const std::vector<long long>& Writes() const { return writes_; }
  // Every whole request written, recorded or not.
  long long Written() const { return written_; }
  const std::vector<long long>& Reads() const { return reads_; }

  int Open(int port, int baud) override { return ports_.Open(port, baud); }
  void Close(int port) override { ports_.Close(port); }
  bool IsOpen(int port) const override { return ports_.IsOpen(port); }
  bool IsLost(int port) const override { return ports_.IsLost(port); }
  void SetTimeout(int port, double seconds) override { ports_.SetTimeout(port, seconds); }
  void SetCtsMode(int port, bool on) override { ports_.SetCtsMode(port, on); }
  void FlushIn(int port) override { ports_.FlushIn(port); }
  void FlushOut(int port) override { ports_.FlushOut(port); }
  // A request counts as written when the program hands it to the driver: what the system does
  // inside the write (on a pseudo-terminal it may run the other side first) is the line's time.
  // How long the call took is kept beside it.
  int Write(int port, const std::uint8_t* data, int count) override {
    const long long handed = MonotonicNs();
    const int n = ports_.Write(port, data, count);
    if (n == count) ++written_;
    if (recording_ && n == count && writes_.size() < writes_.capacity()) {
      writes_.push_back(handed);
      calls_.push_back(static_cast<double>(MonotonicNs() - handed) / 1e6);
    }
    return n;
  }
  double WriteCallMedianMs() const {
    std::vector<double> calls = calls_;
    if (calls.empty()) return 0.0;
    std::nth_element(calls.begin(), calls.begin() + static_cast<long>(calls.size() / 2),
                     calls.end());
    return calls[calls.size() / 2];
  }
  int BytesWaiting(int port) override { return ports_.BytesWaiting(port); }
  int Read(int port, std::uint8_t* buffer, int count) override {
    const int n = ports_.Read(port, buffer, count);
    if (recording_ && n > 0 && reads_.size() < reads_.capacity()) reads_.push_back(MonotonicNs());
    return n;
  }
  void InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                  com232::ReceiveHandler handler) override {
    ports_.InstallReceiveNotification(port, eventMask, notifyCount, std::move(handler));
  }
  void SetLostHandler(com232::LostHandler handler) override {
    ports_.SetLostHandler(std::move(handler));
  }
  void RouteToNetwork(int port, const std::string& host, int tcpPort) override {
    ports_.RouteToNetwork(port, host, tcpPort);
  }
  std::string FailureReason(int port) const override { return ports_.FailureReason(port); }
  void NameDevice(int port, const std::string& device) override { ports_.NameDevice(port, device); }
  std::vector<com232::PortInfo> ListPorts() const override { return ports_.ListPorts(); }

 private:
  com232::SerialPorts& ports_;
  std::vector<long long> writes_;
  std::vector<double> calls_;
  std::vector<long long> reads_;
  bool recording_ = false;
  long long written_ = 0;
};

// What the simulator did on its terminal, read from its --write-times file: the times (ns) of its
// writes (replies going out) and of its reads (requests taken in).
struct SimLog {
  std::vector<long long> writes;
  std::vector<long long> reads;
};

inline SimLog ReadSimLog(const std::filesystem::path& file) {
  SimLog log;
  std::ifstream in(file);
  long long ns = 0;
  long long bytes = 0;
  while (in >> ns >> bytes) (bytes > 0 ? log.writes : log.reads).push_back(ns);
  return log;
}

struct Turnaround {
  double medianMs = 0.0;
  double p99Ms = 0.0;
  double maxMs = 0.0;
  std::size_t count = 0;
  // The other half of each exchange: from the request to the last write of its reply (the line's
  // time for both frames plus the simulated sensor's own delay).
  double answerMeanMs = 0.0;
  double answerP99Ms = 0.0;
  // Part of that half: from the request to the simulator's first read of it (how long this
  // machine takes to wake the other process).
  double pickupMedianMs = 0.0;
  double pickupMeanMs = 0.0;
  // Requests per second over the gaps between requests, leaving out the gaps longer than the
  // run's limit (the pause between two runs of the loop; a time-out, counted in `stalls`): the
  // loop's own rate,
  // without the start and end of the run around it.
  double steadyPerS = 0.0;
  long long stalls = 0;
  // The program's part of its turnaround: from its last read of the reply to the next request.
  double ownMedianMs = 0.0;
  double ownP99Ms = 0.0;
};

namespace detail {
inline double Mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}
inline double Quantile(std::vector<double>& v, std::size_t percent) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * percent / 100)];
}
}  // namespace detail

// For each request with a reply written since the request before it: the time from the last
// write of that reply to the request. Requests are taken as one run when no gap between two of
// them is longer than `runGapS` (a few exchanges' time: the pause between two runs of the loop,
// or a time-out, is left out of the steady rate and counted as a stall).
inline Turnaround MeasureTurnaround(const SimLog& sim, const std::vector<long long>& requests,
                                    const std::vector<long long>& programReads,
                                    double runGapS = 0.2) {
  std::vector<double> own;
  std::size_t pr = 0;
  std::vector<double> ms;
  std::vector<double> answers;
  std::vector<double> pickups;
  std::size_t r = 0;
  std::size_t in = 0;
  long long previousRequest = 0;
  double steadySpan = 0.0;
  long long steadyCount = 0;
  long long stalls = 0;
  for (long long request : requests) {
    long long lastReply = 0;
    while (r < sim.writes.size() && sim.writes[r] < request) lastReply = sim.writes[r++];
    long long lastRead = 0;
    while (pr < programReads.size() && programReads[pr] < request) lastRead = programReads[pr++];
    if (lastReply > previousRequest && previousRequest != 0) {
      ms.push_back(static_cast<double>(request - lastReply) / 1e6);
      if (lastRead > lastReply) own.push_back(static_cast<double>(request - lastRead) / 1e6);
      answers.push_back(static_cast<double>(lastReply - previousRequest) / 1e6);
    }
    if (previousRequest != 0) {
      const double gap = static_cast<double>(request - previousRequest) / 1e9;
      if (gap <= runGapS) {
        steadySpan += gap;
        ++steadyCount;
      } else {
        ++stalls;
      }
    }
    while (in < sim.reads.size() && sim.reads[in] < request) ++in;
    if (in < sim.reads.size())
      pickups.push_back(static_cast<double>(sim.reads[in] - request) / 1e6);
    previousRequest = request;
  }
  Turnaround t;
  t.count = ms.size();
  t.stalls = stalls;
  if (steadySpan > 0.0) t.steadyPerS = static_cast<double>(steadyCount) / steadySpan;
  t.pickupMeanMs = detail::Mean(pickups);
  t.pickupMedianMs = detail::Quantile(pickups, 50);
  t.ownMedianMs = detail::Quantile(own, 50);
  t.ownP99Ms = detail::Quantile(own, 99);
  if (ms.empty()) return t;
  t.answerMeanMs = detail::Mean(answers);
  t.answerP99Ms = detail::Quantile(answers, 99);
  t.medianMs = detail::Quantile(ms, 50);
  t.p99Ms = detail::Quantile(ms, 99);
  t.maxMs = ms.back();
  return t;
}

}  // namespace kvor::bench
