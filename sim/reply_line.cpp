#include "sim/reply_line.h"

#include <algorithm>
#include <limits>

namespace kvor::sim {

bool ReplyLine::Push(double start, int baud, double byteTime, const std::uint8_t* bytes,
                     std::size_t size) {
  if (Full() || size == 0) return false;
  Transmission& t = ring_[(head_ + count_) % kCapacity];
  t.start = start;
  t.byteTime = byteTime;
  t.baud = baud;
  t.size = std::min(size, kMaxBytes);
  t.taken = 0;
  std::copy(bytes, bytes + t.size, t.bytes.begin());
  ++count_;
  return true;
}

void ReplyLine::Deliver(double now, int pcBaud, std::vector<std::uint8_t>& out) {
  while (count_ > 0) {
    Transmission& t = ring_[head_];
    while (t.taken < t.size && t.start + static_cast<double>(t.taken + 1) * t.byteTime <= now) {
      if (t.baud == pcBaud) out.push_back(t.bytes[t.taken]);
      ++t.taken;
    }
    if (t.taken < t.size) return;
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
}

double ReplyLine::NextArrival() const {
  if (count_ == 0) return std::numeric_limits<double>::infinity();
  const Transmission& t = ring_[head_];
  return t.start + static_cast<double>(t.taken + 1) * t.byteTime;
}

}  // namespace kvor::sim
