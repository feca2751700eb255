#include "wire/threshold_lines.h"

#include <algorithm>

#include "wire/words.h"

namespace kvor::wire {

// Pixel bounds are 16-bit results: a sum or difference wraps and is read back as signed
// (Signed16).

LineSource LineSourceOf(const ParameterSet& set) {
  const bool micrometres = set.layout == Layout::B;
  return {
      .layout = set.layout,
      .teach = set.Get(micrometres ? Field::UmTeach : Field::TeachValue),
      .upperTolerance = set.Get(micrometres ? Field::UmToleranceHigh : Field::UpperTolerance),
      .lowerTolerance = set.Get(micrometres ? Field::UmToleranceLow : Field::LowerTolerance),
      .triggerThreshold = set.Get(Field::TriggerThreshold),
      .videoThreshold = set.Get(Field::VideoThreshold),
  };
}

Bounds PixelBoundsOf(std::uint16_t teach, std::uint16_t upperTolerance,
                     std::uint16_t lowerTolerance, int pixelCount) {
  Bounds bounds{Signed16(teach - lowerTolerance), Signed16(teach + upperTolerance)};
  bounds.lower = std::max(bounds.lower, 0);
  bounds.upper = std::min(bounds.upper, pixelCount);
  return bounds;
}

Bounds MicrometreBoundsOf(std::int32_t teach, std::int32_t upperTolerance,
                          std::int32_t lowerTolerance) {
  Bounds bounds{Wrap32(std::int64_t{teach} - lowerTolerance),
                Wrap32(std::int64_t{teach} + upperTolerance)};
  bounds.lower = std::max(bounds.lower, 0);
  bounds.upper = std::min(bounds.upper, kUpperBoundLimitUm);
  return bounds;
}

ThresholdLines LinesOf(const LineSource& source, int pixelCount, int videoMax) {
  const Bounds bounds =
      source.layout == Layout::B
          ? MicrometreBoundsOf(source.teach, source.upperTolerance, source.lowerTolerance)
          : PixelBoundsOf(static_cast<std::uint16_t>(source.teach),
                          static_cast<std::uint16_t>(source.upperTolerance),
                          static_cast<std::uint16_t>(source.lowerTolerance), pixelCount);
  const std::int64_t videoLevel = std::int64_t{videoMax} * source.videoThreshold / 100;

  ThresholdLines lines;
  lines.TriggerThresholdLine.fill(static_cast<std::uint16_t>(source.triggerThreshold));
  lines.VideoThresholdLine.fill(static_cast<std::uint16_t>(videoLevel));
  lines.TeachLine.fill(source.teach);
  lines.UpperBoundLine.fill(bounds.upper);
  lines.LowerBoundLine.fill(bounds.lower);
  lines.source = source;
  return lines;
}

}  // namespace kvor::wire
