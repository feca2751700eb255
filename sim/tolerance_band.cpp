#include "sim/tolerance_band.h"

#include <algorithm>
#include <cstdlib>

#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr std::uint16_t kHighestHardwareMode = 3;

int ClampSteps(int steps) {
  return std::clamp(steps, 0, kPotentiometerSteps);
}

std::int64_t PairAt(const Record& record, int word) {
  return JoinPair(record[word], record[word + 1]);
}
}  // namespace

bool PotentiometerSetsTolerance(Layout layout, const Records& ram) {
  const LayoutWords& w = WordsOf(layout);
  if (w.hardwareMode == kNone) return false;
  const std::uint16_t mode =
      std::min(ram[w.hardwareModeRecord][w.hardwareMode], kHighestHardwareMode);
  return mode == 1 || mode == 3;
}

std::int64_t PotentiometerTolerance(const SceneSetup& setup, const MeasuringRange& range,
                                    int steps) {
  const std::int64_t fullTravel = WordsOf(setup.layout).micrometres ? range.span : setup.pixelCount;
  // Truncated towards zero, as a share of the range is everywhere else.
  return fullTravel * ClampSteps(steps) / kPotentiometerSteps;
}

std::uint16_t PotentiometerWord(const SceneSetup& setup, int steps) {
  if (WordsOf(setup.layout).micrometres) return static_cast<std::uint16_t>(ClampSteps(steps));
  return static_cast<std::uint16_t>(PotentiometerTolerance(setup, {}, steps));
}

int PotentiometerStepFor(const SceneSetup& setup, const MeasuringRange& range,
                         std::int64_t tolerance) {
  int best = 0;
  std::int64_t bestMiss = std::abs(PotentiometerTolerance(setup, range, 0) - tolerance);
  for (int steps = 1; steps <= kPotentiometerSteps; ++steps) {
    const std::int64_t miss = std::abs(PotentiometerTolerance(setup, range, steps) - tolerance);
    if (miss < bestMiss) {
      best = steps;
      bestMiss = miss;
    }
  }
  return best;
}

ToleranceBand BandOf(const SceneSetup& setup, const Records& ram, const MeasuringRange& range,
                     int potentiometerSteps) {
  const LayoutWords& w = WordsOf(setup.layout);
  const Record& p0 = ram[0];
  ToleranceBand band;
  std::int64_t upper = 0;
  std::int64_t lower = 0;
  if (w.micrometres) {
    band.teach = PairAt(p0, w.teach);
    upper = PairAt(p0, w.upperTolerance);
    lower = PairAt(p0, w.lowerTolerance);
  } else {
    band.teach = p0[w.teach];
    upper = p0[w.upperTolerance];
    lower = p0[w.lowerTolerance];
  }
  if (PotentiometerSetsTolerance(setup.layout, ram)) {
    upper = lower = PotentiometerTolerance(setup, range, potentiometerSteps);
  }
  band.upper = band.teach + upper;
  band.lower = band.teach - lower;
  return band;
}

std::uint16_t OutputBits(const ToleranceBand& band, std::int64_t value, std::uint16_t polarity) {
  std::uint16_t state = 0;
  if (value > band.upper) state |= 0x1;
  if (value < band.lower) state |= 0x2;
  if (polarity == 0) state ^= 0x3;
  return state;
}

}  // namespace kvor::sim
