// The sensor's receive side: finds the 00 55 start of a request and collects its 36 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvor::sim {

inline constexpr std::size_t kFrameBytes = 36;
using FrameBytes = std::array<std::uint8_t, kFrameBytes>;

class FrameReceiver {
 public:
  // A partial frame is given up after this much silence on the line, so one lost byte does not
  // shift every later frame.
  static constexpr double kSilenceReset = 0.05;

  // Takes one byte that arrived at `arrival`. Returns true when it completed a frame, which is
  // then in `frame`.
  bool Push(std::uint8_t byte, double arrival, FrameBytes& frame);

  void Reset() { count_ = 0; }

 private:
  FrameBytes partial_{};
  std::size_t count_ = 0;
  double lastArrival_ = 0.0;
};

}  // namespace kvor::sim
