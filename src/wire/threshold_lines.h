// The horizontal lines the graphs draw: trigger and video threshold, teach value and the two
// tolerance bounds, 256 equal entries each, so a graph can plot them against its 256 x positions.
//
// LinesOf is the one place they are made. What they show is a LineSource: the teach value,
// tolerances and thresholds of the set the panels show, or of what the operator has just typed
// into one field before the set takes it. The lines keep their source, so such an edit changes
// one value of it and draws them all again with the same rules.
#pragma once

#include <array>
#include <cstdint>

#include "wire/parameter_set.h"

namespace kvor::wire {

inline constexpr int kLinePoints = 256;

// Layout B's upper bound goes no higher, the largest tolerance a set may hold.
inline constexpr std::int32_t kUpperBoundLimitUm = 2000000;

struct LineSource {
  Layout layout = Layout::A;  // A and C count in pixels, B in micrometres
  std::int32_t teach = 0;
  std::int32_t upperTolerance = 0;
  std::int32_t lowerTolerance = 0;
  std::int32_t triggerThreshold = 0;
  std::int32_t videoThreshold = 0;  // percent of the video full scale

  friend bool operator==(const LineSource&, const LineSource&) = default;
};

// Teach value, tolerances and thresholds of a set (um-Teach and the um-Tolerances for layout B).
LineSource LineSourceOf(const ParameterSet& set);

struct ThresholdLines {
  std::array<std::uint16_t, kLinePoints> TriggerThresholdLine{};
  std::array<std::uint16_t, kLinePoints> VideoThresholdLine{};
  std::array<std::int32_t, kLinePoints> TeachLine{};
  std::array<std::int32_t, kLinePoints> UpperBoundLine{};
  std::array<std::int32_t, kLinePoints> LowerBoundLine{};
  LineSource source;  // what they were drawn from

  friend bool operator==(const ThresholdLines&, const ThresholdLines&) = default;
};

struct Bounds {
  std::int32_t lower;
  std::int32_t upper;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Layouts A and C: teach minus / plus the tolerances as signed 16-bit results; a negative lower
// becomes 0, an upper beyond the pixel count becomes the pixel count.
Bounds PixelBoundsOf(std::uint16_t teach, std::uint16_t upperTolerance,
                     std::uint16_t lowerTolerance, int pixelCount);

// Layout B: teach minus / plus the tolerances as signed 32-bit results; a negative lower becomes
// 0, an upper beyond kUpperBoundLimitUm becomes kUpperBoundLimitUm.
Bounds MicrometreBoundsOf(std::int32_t teach, std::int32_t upperTolerance,
                          std::int32_t lowerTolerance);

// Every line from `source`: the bounds by the rule of its layout, the video threshold as
// videoMax x the percentage / 100 with the remainder dropped.
ThresholdLines LinesOf(const LineSource& source, int pixelCount, int videoMax);

}  // namespace kvor::wire
