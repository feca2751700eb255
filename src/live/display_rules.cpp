#include "live/display_rules.h"
#include "wire/words.h"

#include <algorithm>
#include <cmath>

namespace kvor::live {

namespace {

// Pixel bands are 16-bit results: a sum or difference wraps and reads back signed (Signed16);
// micrometre sums are signed 32-bit results that wrap as the sensor's words would (Wrap32).
using wire::Signed16;
using wire::Wrap32;

// Below this tolerance (pixels) the zoom keeps a fixed margin around the teach value.
constexpr std::int32_t kNarrowTolerance = 40;
constexpr std::int32_t kNarrowMargin = 60;
constexpr std::int32_t kWideMargin = 100;

double Mm(std::int32_t micrometres) {
  return micrometres / 1000.0;
}

}  // namespace

ToleranceValues PixelTolerances(bool hasHardwareMode, int hardwareMode,
                                std::uint16_t hardwareTolerance, std::uint16_t upperTolerance,
                                std::uint16_t lowerTolerance) {
  if (hasHardwareMode && HardwareModeUsesPotentiometer(hardwareMode)) {
    return {hardwareTolerance, hardwareTolerance};
  }
  return {upperTolerance, lowerTolerance};
}

double ToleranceMm(std::int32_t tolerancePixels, std::uint32_t umSlope) {
  return tolerancePixels * static_cast<double>(umSlope) / 1024000.0;
}

AnalogTraces AnalogOutTraces(int analogOutMode, double measured, double maximum, double minimum,
                             int pixelCount, bool replaceUnsetMinimum) {
  switch (analogOutMode) {
    case 0:
      return {measured, measured};
    case 1:
      return {measured, maximum};
    case 2:
      // A minimum at the line's last pixel means none is held yet.
      if (replaceUnsetMinimum && minimum == pixelCount - 1) minimum = 1;
      return {minimum, measured};
    case 3:
      return {minimum, maximum};
    default:
      return {static_cast<double>(pixelCount - 1), 1.0};
  }
}

double AnalogDisplayValue(int analogOutMode, double measured, double maximum, double minimum) {
  switch (analogOutMode) {
    case 1:
      return maximum;
    case 2:
      return minimum;
    case 3:
      return maximum - minimum;
    default:
      return measured;
  }
}

PixelRollStep PixelRoll(const PixelRollInput& in) {
  const std::int32_t teach = in.teach;
  const std::int32_t measured = in.measured;
  const std::int32_t upperTol = in.tolerances.upper;
  const std::int32_t lowerTol = in.tolerances.lower;
  PixelRollStep step;
  step.upperLimit = Signed16(teach + upperTol);
  step.lowerLimit = Signed16(teach - lowerTol);

  std::int32_t zoomMin = 0;
  if (lowerTol < kNarrowTolerance) {
    zoomMin = teach - kNarrowTolerance;
    if (measured < zoomMin) zoomMin = measured - kNarrowMargin;
  } else {
    zoomMin = teach - 2 * lowerTol;
    if (measured < zoomMin) zoomMin = measured - kWideMargin;
  }
  std::int32_t zoomMax = 0;
  if (upperTol < kNarrowTolerance) {
    zoomMax = teach + kNarrowTolerance;
    if (measured > zoomMax) zoomMax = measured + kNarrowMargin;
  } else {
    zoomMax = teach + 2 * upperTol;
    if (measured > zoomMax) zoomMax = measured + kWideMargin;
  }

  const std::int32_t lastPixel = in.pixelCount - 1;
  step.upperLimit = std::min(step.upperLimit, lastPixel);
  step.lowerLimit = std::max(step.lowerLimit, 1);
  zoomMax = std::min(zoomMax, lastPixel);
  zoomMin = std::max(zoomMin, 1);
  step.zoom = {static_cast<double>(zoomMin), static_cast<double>(zoomMax)};

  step.outOfTolerance = measured > step.upperLimit || measured < step.lowerLimit;
  const AnalogTraces extra =
      AnalogOutTraces(in.analogOutMode, measured, in.maximum, in.minimum, in.pixelCount, true);
  step.sample = {static_cast<double>(step.upperLimit),
                 static_cast<double>(step.lowerLimit),
                 static_cast<double>(teach),
                 static_cast<double>(measured),
                 extra.trace5,
                 extra.trace6};
  return step;
}

MicrometreRollStep MicrometreRoll(const MicrometreRollInput& in) {
  MicrometreRollStep step;
  step.tolerancesFromSet = in.hardwareMode == 0 || in.hardwareMode == 2;
  std::int32_t upper = in.toleranceHighUm;
  std::int32_t lower = in.toleranceLowUm;
  if (!step.tolerancesFromSet) {
    const double share = static_cast<double>(in.rangeSpanUm) * in.hardwareTolerance / 2048.0;
    upper = lower = static_cast<std::int32_t>(std::trunc(share));
  }

  const std::int32_t teach = in.teachUm;
  const std::int32_t rangeMin = in.rangeStartUm;
  const std::int32_t rangeMax = Wrap32(std::int64_t{in.rangeStartUm} + in.rangeSpanUm);
  step.rangeKnown = MeasuringRangeKnown(in.rangeSpanUm);
  step.rangeMaxMm = static_cast<std::int16_t>(Wrap32(std::int64_t{rangeMax} + 1000) / 1000);
  step.rangeMinMm = static_cast<std::int16_t>(rangeMin / 1000);

  step.upperBoundUm = Wrap32(std::int64_t{teach} + upper);
  step.lowerBoundUm = Wrap32(std::int64_t{teach} - lower);
  if (step.rangeKnown && step.upperBoundUm > rangeMax) {
    step.upperBoundUm = rangeMax;
    upper = Wrap32(std::int64_t{rangeMax} - teach);
  }
  if (step.rangeKnown && step.lowerBoundUm < rangeMin) {
    step.lowerBoundUm = rangeMin;
    lower = Wrap32(std::int64_t{teach} - rangeMin);
  }
  step.tolerances = {upper, lower};

  // The zoom's margins: a twentieth of the range around a narrow band, a tenth beyond a wide one.
  const std::int64_t narrow = in.rangeSpanUm / 20;
  const std::int64_t wide = in.rangeSpanUm / 10;
  const std::int64_t measured = in.measuredUm;
  auto lowerSide = [&](std::int64_t tolerance) {
    std::int64_t z = tolerance < narrow ? teach - narrow : teach - 2 * tolerance;
    if (measured < z) z = measured - (tolerance < narrow ? narrow : wide);
    return z;
  };
  auto upperSide = [&](std::int64_t tolerance) {
    std::int64_t z = tolerance < narrow ? teach + narrow : teach + 2 * tolerance;
    if (measured > z) z = measured + (tolerance < narrow ? narrow : wide);
    return z;
  };
  // The potentiometer's tolerance is symmetric: both sides follow the lower one.
  std::int64_t zoomMin = lowerSide(lower);
  std::int64_t zoomMax = upperSide(step.tolerancesFromSet ? upper : lower);
  if (step.rangeKnown) {
    zoomMax = std::min<std::int64_t>(zoomMax, rangeMax);
    zoomMin = std::max<std::int64_t>(zoomMin, rangeMin);
  }
  // Whole millimetres, the fraction dropped; a band inside one millimetre keeps a millimetre.
  const std::int32_t zoomMinMm = Wrap32(zoomMin) / 1000;
  std::int32_t zoomMaxMm = Wrap32(zoomMax) / 1000;
  if (zoomMaxMm <= zoomMinMm) zoomMaxMm = zoomMinMm + 1;
  step.zoomMm = {static_cast<double>(zoomMinMm), static_cast<double>(zoomMaxMm)};
  if (!step.rangeKnown) {
    // No range to show: the axis shows the band and the measured value.
    step.rangeMinMm = zoomMinMm;
    step.rangeMaxMm = zoomMaxMm;
  }

  step.judged = step.rangeKnown || step.tolerancesFromSet;
  step.outOfTolerance =
      step.judged && (in.measuredUm > step.upperBoundUm || in.measuredUm < step.lowerBoundUm);
  const AnalogTraces extra = AnalogOutTraces(in.analogOutMode, in.measuredUm, in.maximumUm,
                                             in.minimumUm, in.pixelCount, false);
  step.sample = {Mm(step.upperBoundUm), Mm(step.lowerBoundUm), Mm(teach),
                 Mm(in.measuredUm),     extra.trace5 / 1000.0, extra.trace6 / 1000.0};
  return step;
}

bool PixelDisplayOutOfTolerance(std::uint16_t teach, ToleranceValues tolerances,
                                std::uint16_t measured, bool limitUpperToPixelCount,
                                int pixelCount) {
  const std::int32_t lower = std::max<std::int32_t>(teach - tolerances.lower, 1);
  std::int32_t upper = teach + tolerances.upper;
  if (limitUpperToPixelCount) upper = std::min(upper, pixelCount);
  return measured > upper || measured < lower;
}

int CursorPosition(int evalMode, int hardwareType, std::uint16_t leftEdge, std::uint16_t rightEdge,
                   CursorRule rule) {
  const int middle = (leftEdge + rightEdge) / 2;
  if (evalMode == 0 || evalMode == 1) {
    const int edge = evalMode == 0 ? leftEdge : rightEdge;
    if (rule == CursorRule::EdgeSensorTakesEdges) return hardwareType == 1 ? edge : middle;
    return hardwareType == 2 ? middle : edge;
  }
  return leftEdge == 0 || rightEdge == 0 ? 1 : middle;
}

int ClampCursor(int position, int evalPixelMin, int evalPixelMax, int pixelCount) {
  position = std::max(position, evalPixelMin);
  position = std::min(position, evalPixelMax);
  if (position == 0) position = 1;
  return std::min(position, pixelCount);
}

std::optional<Shadow> ShadowOf(std::uint16_t edgeCount, std::uint16_t leftEdge,
                               std::uint16_t rightEdge, std::uint16_t sideValue1,
                               std::uint16_t sideValue2, int evalPixelMax) {
  if (edgeCount == 0) return std::nullopt;
  if (edgeCount == 1) {
    // The side values tell on which side of a single edge the object lies.
    if (sideValue1 < sideValue2) return Shadow{static_cast<double>(leftEdge), 1.0 * evalPixelMax};
    return Shadow{1.0, static_cast<double>(leftEdge)};
  }
  return Shadow{static_cast<double>(leftEdge), static_cast<double>(rightEdge)};
}

OutputLights OutputLightsOf(std::uint16_t outputState) {
  switch (outputState) {
    case 1:
      return {true, false};
    case 2:
      return {false, true};
    case 3:
      return {true, true};
    default:
      return {false, false};
  }
}

}  // namespace kvor::live
