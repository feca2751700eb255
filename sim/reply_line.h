// The line from the sensor to the PC: replies queued one after the other, each byte arriving at
// the PC one byte time after the one before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/fault_book.h"
#include "sim/reply_frames.h"

namespace kvor::sim {

class ReplyLine {
 public:
  // Replies that may be on their way (or waiting to be taken) at once. A real PC input queue
  // holds 4096 bytes; this holds more than that in frames, and what does not fit is lost.
  static constexpr std::size_t kCapacity = 128;
  static constexpr std::size_t kMaxBytes = kMaxReplyBytes + FaultBook::kMaxExtra;

  bool Full() const { return count_ == kCapacity; }
  bool Empty() const { return count_ == 0; }

  // Queues `size` bytes whose first bit leaves at `start`; byte k has arrived at
  // start + (k + 1) * byteTime. Returns false (nothing queued) when the line is full.
  bool Push(double start, int baud, double byteTime, const std::uint8_t* bytes, std::size_t size);

  // Hands over every byte that has arrived by `now`; bytes sent at a rate other than `pcBaud`
  // are consumed but not handed over.
  void Deliver(double now, int pcBaud, std::vector<std::uint8_t>& out);

  // Arrival time of the next byte not yet handed over (+infinity when none).
  double NextArrival() const;

  void Clear() { count_ = 0; }

 private:
  struct Transmission {
    double start = 0.0;
    double byteTime = 0.0;
    int baud = 0;
    std::size_t size = 0;
    std::size_t taken = 0;
    std::array<std::uint8_t, kMaxBytes> bytes{};
  };
  std::array<Transmission, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace kvor::sim
