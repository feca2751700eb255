// Whole reply frames taken off the line and not yet handed to the operation that reads them, in
// the order they came, each with the moment it was taken. Fixed room: nothing is allocated.
#pragma once

#include <array>
#include <cstddef>

#include "wire/frame.h"

namespace kvor::wire {

struct TakenReply {
  ReplyBytes bytes{};
  double takenAt = 0.0;  // the program's clock (seconds) when the frame was complete
};

template <std::size_t N>
class ReplyQueue {
 public:
  static constexpr std::size_t kCapacity = N;

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == N; }
  std::size_t Size() const { return count_; }
  void Clear() { count_ = 0; }

  // False when there is no room (the frame is not kept).
  bool Push(const ReplyBytes& bytes, double takenAt) {
    if (Full()) return false;
    items_[(head_ + count_) % N] = {bytes, takenAt};
    ++count_;
    return true;
  }
  // The oldest frame; only when not Empty.
  const TakenReply& Front() const { return items_[head_]; }
  void Pop() {
    if (count_ == 0) return;
    head_ = (head_ + 1) % N;
    --count_;
  }

 private:
  std::array<TakenReply, N> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace kvor::wire
