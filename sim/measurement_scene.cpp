#include "sim/measurement_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kMaxPower = 1000;
// The dynamic power and time regulations drift with their own slow period.
constexpr double kRegulationPeriod = 5.3;
constexpr std::uint16_t kIntegrationTimeAB = 1000;  // microseconds; only C can set it
constexpr int kMinIntegrationTime = 10;
constexpr int kMaxIntegrationTime = 20000;
// Profile: laser line lit between these samples, with soft shoulders; the edge of the shadow
// spreads over about a sample because of diffraction.
constexpr double kLitBegin = 4.0;
constexpr double kLitEnd = 251.0;
constexpr double kShoulder = 6.0;
constexpr double kEdgeSoftness = 0.6;
constexpr double kDarkLevel = 0.04;  // of full scale
constexpr int kSideDistance = 4;     // samples from the edge at which the side levels are taken

std::uint16_t ToWord(long value) {
  return static_cast<std::uint16_t>(std::clamp<long>(value, 0, 0xFFFF));
}

std::int32_t ToInt32(double value) {
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(std::clamp(value, kMin, kMax)));
}

double SmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// 1 on the lit side of an edge at `edge`, 0 in its shadow; `shadowRight` says where the shadow is.
double Transmission(double sample, double edge, bool shadowRight) {
  const double d = (shadowRight ? edge - sample : sample - edge) / kEdgeSoftness;
  return 1.0 / (1.0 + std::exp(-d));
}

double SampleOfPixel(const SceneSetup& setup, double pixel) {
  return pixel * kVideoSamples / std::max<double>(1.0, setup.pixelCount);
}

// A repeatable value in [-1, 1) for a moment: the fraction of a large multiple of a sine.
double Jitter(double time) {
  const double x = std::sin(time * 12.9898 + 78.233) * 43758.5453;
  return 2.0 * (x - std::floor(x)) - 1.0;
}
}  // namespace

Reading TakeReading(const SceneSetup& setup, const Records& ram, const EdgeMotion& motion,
                    double time) {
  const Record& p0 = ram[0];
  const long pixels = std::max<long>(2, setup.pixelCount);
  long first = std::max<long>(1, p0[kEvalBeginWord]);
  long last = std::min<long>(pixels, p0[kEvalEndWord]);
  if (first >= last) {  // a window the sensor cannot use: it evaluates the whole line
    first = 1;
    last = pixels;
  }
  const double swing = motion.period > 0.0 ? std::sin(kTwoPi * time / motion.period) : 0.0;
  const double jitter = motion.noise > 0.0 ? motion.noise * Jitter(time) : 0.0;
  const double target = motion.centre + motion.amplitude * swing + jitter;
  const long raw = std::isfinite(target) ? std::lround(std::clamp(target, -1e6, 1e6)) : 0;

  Reading r;
  r.evalMode = p0[kEvalModeWord];
  if (r.evalMode == kWidthMode) {
    // A bar in the middle of the window whose width breathes.
    const long width = std::clamp<long>(raw, 2, last - first);
    const long left = (first + last - width) / 2;
    r.leftEdge = ToWord(left);
    r.rightEdge = ToWord(left + width);
    r.value = ToWord(width);
    r.edgeCount = 2;
  } else {
    const long edge = std::clamp<long>(raw, first, last);
    r.leftEdge = r.rightEdge = r.value = ToWord(edge);
    r.edgeCount = 1;
  }

  const double drift = std::sin(kTwoPi * time / kRegulationPeriod);
  const std::uint16_t powerMode = p0[kPowerModeWord];
  const long power = std::min<long>(kMaxPower, p0[kPowerWord]);
  r.power = ToWord(powerMode == 1 ? std::lround(power * (0.85 + 0.15 * drift)) : power);
  const int timeWord = WordsOf(setup.layout).integrationTime;
  const long baseTime =
      timeWord == kNone ? kIntegrationTimeAB
                        : std::clamp<long>(p0[timeWord], kMinIntegrationTime, kMaxIntegrationTime);
  r.integrationTime =
      ToWord(powerMode == 2 ? std::lround(baseTime * (0.8 + 0.2 * drift)) : baseTime);

  const int edgeSample = static_cast<int>(std::lround(SampleOfPixel(setup, r.leftEdge)));
  const std::uint16_t full = VideoFullScale(setup.videoResolution);
  r.sideLeft = full - VideoLevel(setup, r, std::max(0, edgeSample - kSideDistance));
  r.sideRight =
      full - VideoLevel(setup, r, std::min(kVideoSamples - 1, edgeSample + kSideDistance));
  return r;
}

std::uint16_t VideoFullScale(std::uint16_t videoResolution) {
  return videoResolution == 1024 ? 1024 : 256;
}

std::uint16_t VideoLevel(const SceneSetup& setup, const Reading& reading, int sample) {
  const double full = VideoFullScale(setup.videoResolution);
  const double ceiling = full - full / 64.0;
  const double dark = kDarkLevel * full;
  const double s = sample;

  const double lit =
      SmoothStep((s - kLitBegin) / kShoulder) * SmoothStep((kLitEnd - s) / kShoulder);
  // A fixed ripple of the CCD's pixel sensitivities and the laser's speckle.
  const double ripple =
      1.0 + 0.025 * std::sin(kTwoPi * s / 23.0) + 0.015 * std::sin(kTwoPi * s / 7.3);
  const double plateau =
      full * (0.55 + 0.35 * std::min<double>(reading.power, kMaxPower) / kMaxPower);

  const double left = SampleOfPixel(setup, reading.leftEdge);
  double pass = 1.0;
  if (reading.evalMode == kWidthMode) {
    const double right = SampleOfPixel(setup, reading.rightEdge);
    pass = 1.0 - Transmission(s, left, false) * Transmission(s, right, true);
  } else {
    // Left-edge mode: the object comes in from the right; right-edge mode: from the left.
    pass = Transmission(s, left, reading.evalMode != 1);
  }
  const double level = dark + std::max(0.0, plateau * ripple - dark) * lit * pass;
  return static_cast<std::uint16_t>(std::lround(std::clamp(level, 0.0, ceiling)));
}

MicronScale::MicronScale(const SceneSetup& setup, const Records& ram, const FlashPages& flash) {
  const LayoutWords& w = WordsOf(setup.layout);
  if (w.umSlope != kNone) {
    const Record& p1 = ram[1];
    const std::int32_t slope = JoinPair(p1[w.umSlope], p1[w.umSlope + 1]);
    perPixel_ = slope != 0 ? slope / 1024.0 : 1.0 / 1024.0;
    offset_ = JoinPair(p1[w.umOffset], p1[w.umOffset + 1]);
  } else {
    const MeasuringRange range = RangeOf(flash);
    perPixel_ =
        range.span > 0 ? static_cast<double>(range.span) / std::max<int>(1, setup.pixelCount) : 1.0;
    offset_ = range.start;
  }
}

std::int32_t MicronScale::Position(double pixels) const {
  return ToInt32(pixels * perPixel_ + offset_);
}

std::int32_t MicronScale::Length(double pixels) const {
  return ToInt32(pixels * perPixel_);
}

std::int32_t MicronScale::ValueOf(const Reading& reading, double pixels) const {
  return reading.evalMode == kWidthMode ? Length(pixels) : Position(pixels);
}

double MicronScale::Pixels(std::int32_t micrometres) const {
  return (micrometres - offset_) / perPixel_;
}

}  // namespace kvor::sim
