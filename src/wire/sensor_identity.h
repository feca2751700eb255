// What the connected sensor told us about itself (hardware information, command 10). Start-up
// values describe "not identified yet". What follows from it (the hardware type, the pixel count
// the program works with, the video full scale, the layouts) is its SensorProfile
// (wire/sensor_profile.h).
#pragma once

#include <array>
#include <cstdint>

namespace kvor::wire {

enum class HardwareType : int { None = 0, Edge = 1, Angled = 2, KxLine = 3 };

inline constexpr std::uint16_t kFirstKxModelCode = 20001;
inline constexpr std::uint16_t kSubVersionMin = 310;
inline constexpr std::uint16_t kSubVersionKxCalib = 316;
inline constexpr std::uint16_t kSubVersionLayoutB = 318;

struct SensorIdentity {
  std::array<std::uint16_t, 11> InfoWords{};  // as received, word 0 first
  std::uint16_t InfoKind = 0;
  std::uint16_t PixelCount = 4096;
  std::uint16_t CalibDataSize = 0;
  std::uint16_t HardwareSubVersion = 0;
  std::uint16_t ModelCode = 37;
  std::uint16_t VideoResolution = 0;
};

}  // namespace kvor::wire
