// The program's own turnaround on the line: from the moment the last byte of a reply is readable
// to the moment the next request is written. kvor-mz-sim notes the time of every write to its
// terminal (--write-times); the program's writes are timed here, on the same monotonic clock.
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
  explicit TimedPorts(com232::SerialPorts& ports) : ports_(ports) { writes_.reserve(1 << 20); }

  void Record(bool on) { recording_ = on; }
  const std::vector<long long>& Writes() const { return writes_; }

  int Open(int port, int baud) override { return ports_.Open(port, baud); }
  void Close(int port) override { ports_.Close(port); }
  bool IsOpen(int port) const override { return ports_.IsOpen(port); }
  bool IsLost(int port) const override { return ports_.IsLost(port); }
  void SetTimeout(int port, double seconds) override { ports_.SetTimeout(port, seconds); }
  void SetCtsMode(int port, bool on) override { ports_.SetCtsMode(port, on); }
  void FlushIn(int port) override { ports_.FlushIn(port); }
  void FlushOut(int port) override { ports_.FlushOut(port); }
  int Write(int port, const std::uint8_t* data, int count) override {
    const int n = ports_.Write(port, data, count);
    if (recording_ && n == count && writes_.size() < writes_.capacity()) {
      writes_.push_back(MonotonicNs());
    }
    return n;
  }
  int BytesWaiting(int port) override { return ports_.BytesWaiting(port); }
  int Read(int port, std::uint8_t* buffer, int count) override {
    return ports_.Read(port, buffer, count);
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
  bool recording_ = false;
};

// The simulator's write times (ns), read from its --write-times file.
inline std::vector<long long> SimWrites(const std::filesystem::path& file) {
  std::vector<long long> times;
  std::ifstream in(file);
  long long ns = 0;
  long long bytes = 0;
  while (in >> ns >> bytes) times.push_back(ns);
  return times;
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
};

// For each request with a reply written since the request before it: the time from the last
// write of that reply to the request.
inline Turnaround MeasureTurnaround(const std::vector<long long>& replies,
                                    const std::vector<long long>& requests) {
  std::vector<double> ms;
  std::vector<double> answers;
  std::size_t r = 0;
  long long previousRequest = 0;
  for (long long request : requests) {
    long long lastReply = 0;
    while (r < replies.size() && replies[r] < request) lastReply = replies[r++];
    if (lastReply > previousRequest && previousRequest != 0) {
      ms.push_back(static_cast<double>(request - lastReply) / 1e6);
      answers.push_back(static_cast<double>(lastReply - previousRequest) / 1e6);
    }
    previousRequest = request;
  }
  Turnaround t;
  t.count = ms.size();
  if (ms.empty()) return t;
  double sum = 0.0;
  for (double a : answers) sum += a;
  t.answerMeanMs = sum / static_cast<double>(answers.size());
  std::sort(answers.begin(), answers.end());
  t.answerP99Ms = answers[std::min(answers.size() - 1, answers.size() * 99 / 100)];
  std::sort(ms.begin(), ms.end());
  t.medianMs = ms[ms.size() / 2];
  t.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  t.maxMs = ms.back();
  return t;
}

}  // namespace kvor::bench
