#include "wire/threshold_lines.h"

namespace kvor::wire {

namespace {

// Pixel bounds are 16-bit results: a sum or difference wraps and is read back as signed.
std::int16_t Signed16(int value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Micrometre bounds are signed 32-bit results that wrap; unsigned arithmetic keeps that defined.
std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

PixelBounds BoundsOf(std::uint16_t teach, std::uint16_t upperTolerance,
                     std::uint16_t lowerTolerance, int pixelCount) {
  PixelBounds bounds{Signed16(teach - lowerTolerance), Signed16(teach + upperTolerance)};
  if (bounds.lower < 0) bounds.lower = 0;
  if (bounds.upper > pixelCount) bounds.upper = pixelCount;
  return bounds;
}

void RefreshLines(ThresholdLines& lines, const ParameterSet& set, int pixelCount) {
  lines.TriggerThresholdLine.fill(static_cast<std::uint16_t>(set.Get(Field::TriggerThreshold)));
  if (set.layout == Layout::B) {
    const std::int32_t teach = set.Get(Field::UmTeach);
    lines.UpperBoundUm = Add32(teach, set.Get(Field::UmToleranceHigh));
    lines.LowerBoundUm = Sub32(teach, set.Get(Field::UmToleranceLow));
    lines.TeachLine.fill(teach);
    lines.UpperBoundLine.fill(lines.UpperBoundUm);
    lines.LowerBoundLine.fill(lines.LowerBoundUm);
    return;
  }
  const auto teach = static_cast<std::uint16_t>(set.Get(Field::TeachValue));
  const PixelBounds bounds =
      BoundsOf(teach, static_cast<std::uint16_t>(set.Get(Field::UpperTolerance)),
               static_cast<std::uint16_t>(set.Get(Field::LowerTolerance)), pixelCount);
  lines.TeachLine.fill(teach);
  lines.UpperBoundLine.fill(bounds.upper);
  lines.LowerBoundLine.fill(bounds.lower);
}

void RefreshVideoThresholdLine(ThresholdLines& lines, const ParameterSet& set, int videoMax) {
  const std::int64_t level = std::int64_t{videoMax} * set.Get(Field::VideoThreshold) / 100;
  lines.VideoThresholdLine.fill(static_cast<std::uint16_t>(level));
}

}  // namespace kvor::wire
