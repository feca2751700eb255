#include "sim/usb_adapter.h"

#include <limits>

namespace kvor::sim {

void UsbAdapter::Receive(const std::uint8_t* bytes, std::size_t size, double now) {
  if (first_ == held_.size()) {
    held_.clear();  // reuse the storage once everything has been handed on
    first_ = 0;
  }
  for (std::size_t i = 0; i < size; ++i) held_.push_back({now, bytes[i]});
}

void UsbAdapter::TakeDue(double now, std::vector<std::uint8_t>& out) {
  const auto handOn = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(held_[first_ + i].byte);
    first_ += count;
  };
  while (held_.size() - first_ >= kPacketBytes) handOn(kPacketBytes);
  if (first_ < held_.size() && now >= NextDueTime()) handOn(held_.size() - first_);
}

double UsbAdapter::NextDueTime() const {
  if (first_ == held_.size()) return std::numeric_limits<double>::infinity();
  return held_[first_].arrived + latency_;
}

}  // namespace kvor::sim
