// The receive side of a USB-serial adapter between the sensor's line and the PC. Such an adapter
// does not pass each byte on as it comes: it holds them until its latency timer has run out since
// the first of them came in, or until a USB packet's payload (62 bytes) is waiting. Left at its
// default the timer is 16 ms; a driver asked for low latency sets it to 1 ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvor::sim {

class UsbAdapter {
 public:
  static constexpr std::size_t kPacketBytes = 62;

  // `latency` in seconds; 0 passes every byte on as it comes.
  explicit UsbAdapter(double latency) : latency_(latency) {}

  // Bytes that came in from the line at `now`.
  void Receive(const std::uint8_t* bytes, std::size_t size, double now);
  // Appends what the adapter hands to the PC by `now`: each full packet as soon as it is full,
  // and everything held once the first held byte has waited for the latency.
  void TakeDue(double now, std::vector<std::uint8_t>& out);
  // When held bytes are handed on if no more come (+infinity when none are held).
  double NextDueTime() const;

 private:
  struct Held {
    double arrived;
    std::uint8_t byte;
  };
  double latency_;
  std::vector<Held> held_;
  std::size_t first_ = 0;  // held_[first_..] are still held
};

}  // namespace kvor::sim
