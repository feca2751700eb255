#include "sim/frame_receiver.h"

namespace kvor::sim {

namespace {
constexpr std::uint8_t kStart1 = 0x00;
constexpr std::uint8_t kStart2 = 0x55;
}  // namespace

bool FrameReceiver::Push(std::uint8_t byte, double arrival, FrameBytes& frame) {
  if (count_ > 0 && arrival - lastArrival_ > kSilenceReset) count_ = 0;
  lastArrival_ = arrival;

  if (count_ == 0) {
    if (byte == kStart1) partial_[count_++] = byte;
    return false;
  }
  if (count_ == 1) {
    if (byte == kStart2) {
      partial_[count_++] = byte;
    } else if (byte != kStart1) {
      count_ = 0;  // a lone 00 followed by garbage; a second 00 may still start a frame
    }
    return false;
  }
  partial_[count_++] = byte;
  if (count_ < kFrameBytes) return false;
  frame = partial_;
  count_ = 0;
  return true;
}

}  // namespace kvor::sim
