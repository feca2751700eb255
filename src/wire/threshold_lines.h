// The horizontal lines the graphs draw, derived from the active parameter set: 256 equal entries
// each, so a graph can plot them against its 256 x positions.
#pragma once

#include <array>
#include <cstdint>

#include "wire/parameter_set.h"

namespace kvor::wire {

inline constexpr int kLinePoints = 256;

struct ThresholdLines {
  std::array<std::uint16_t, kLinePoints> TriggerThresholdLine{};
  std::array<std::uint16_t, kLinePoints> VideoThresholdLine{};
  std::array<std::int32_t, kLinePoints> TeachLine{};
  std::array<std::int32_t, kLinePoints> UpperBoundLine{};
  std::array<std::int32_t, kLinePoints> LowerBoundLine{};
  // Layout B tolerance bounds in micrometres; a 0x1C measurement reply overwrites them too.
  std::int32_t UpperBoundUm = 0;
  std::int32_t LowerBoundUm = 0;

  friend bool operator==(const ThresholdLines&, const ThresholdLines&) = default;
};

struct PixelBounds {
  std::int32_t lower;
  std::int32_t upper;

  friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

// Teach value minus / plus the tolerances as signed 16-bit results; a negative lower becomes 0,
// an upper beyond the pixel count becomes the pixel count.
PixelBounds BoundsOf(std::uint16_t teach, std::uint16_t upperTolerance,
                     std::uint16_t lowerTolerance, int pixelCount);

// Trigger threshold, teach and bound lines (and for layout B the micrometre bounds) from a set.
void RefreshLines(ThresholdLines& lines, const ParameterSet& set, int pixelCount);

// VideoMax x Video-Threshold / 100, remainder dropped.
void RefreshVideoThresholdLine(ThresholdLines& lines, const ParameterSet& set, int videoMax);

}  // namespace kvor::wire
