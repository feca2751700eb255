#include "sim/parameter_layout.h"

#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr std::uint16_t kModelCodeKx = 20001;
constexpr std::uint16_t kSubVersionMicrometres = 318;

constexpr std::uint16_t kDefaultPower = 500;
constexpr std::uint16_t kDefaultPowerMode = 1;
constexpr std::uint16_t kDefaultPolarity = 1;
constexpr std::uint16_t kDefaultEvalMode = 1;
constexpr std::uint16_t kDefaultAverage = 2;
constexpr std::uint16_t kDefaultTolerancePixels = 100;
// Layout B's tolerances are a thirty-second of the measuring range (937 um of 30 mm): a share
// the housing potentiometer, which reads the range in 2048 steps, can be set to exactly.
constexpr std::int32_t kToleranceShareOfRange = 32;
constexpr std::uint16_t kDefaultVideoThreshold = 25;
constexpr std::uint16_t kDefaultIntegrationTime = 1000;
constexpr std::uint16_t kDefaultTriggerThreshold = 256;
constexpr std::uint16_t kDefaultHardwareMode = 1;
constexpr std::int32_t kDefaultUmSlope = 1024;
constexpr std::int32_t kDefaultUmOffset = 32767;

void PutPair(Record& record, int word, std::int32_t value) {
  SplitPair(value, record[word], record[word + 1]);
}
}  // namespace

Layout LayoutOf(std::uint16_t modelCode, std::uint16_t subVersion) {
  if (modelCode >= kModelCodeKx) return Layout::C;
  return subVersion >= kSubVersionMicrometres ? Layout::B : Layout::A;
}

Records DefaultRecords(Layout layout, std::uint16_t pixelCount, int baudIndex,
                       const MeasuringRange& range) {
  Records records{};
  Record& p0 = records[0];
  Record& p1 = records[1];
  const LayoutWords& w = WordsOf(layout);

  p0[kPowerWord] = kDefaultPower;
  p0[kPowerModeWord] = kDefaultPowerMode;
  p0[kPolarityWord] = kDefaultPolarity;
  p0[kEvalModeWord] = kDefaultEvalMode;
  p0[kEvalBeginWord] = 1;
  p0[kEvalEndWord] = pixelCount;
  p0[w.videoThreshold] = kDefaultVideoThreshold;
  p1[0] = kDefaultTriggerThreshold;
  p1[kBaudWord] = static_cast<std::uint16_t>(baudIndex);
  if (w.hardwareMode != kNone) records[w.hardwareModeRecord][w.hardwareMode] = kDefaultHardwareMode;

  switch (layout) {
    case Layout::A:
    case Layout::C:
      p0[w.teach] = static_cast<std::uint16_t>(pixelCount / 2);
      p0[w.upperTolerance] = kDefaultTolerancePixels;
      p0[w.lowerTolerance] = kDefaultTolerancePixels;
      p0[9] = kDefaultAverage;
      PutPair(p1, w.umSlope, kDefaultUmSlope);
      PutPair(p1, w.umOffset, kDefaultUmOffset);
      if (layout == Layout::C) p0[w.integrationTime] = kDefaultIntegrationTime;
      break;
    case Layout::B:
      p0[6] = kDefaultAverage;
      PutPair(p0, w.teach, range.start + range.span / 2);
      PutPair(p0, w.upperTolerance, range.span / kToleranceShareOfRange);
      PutPair(p0, w.lowerTolerance, range.span / kToleranceShareOfRange);
      break;
  }
  return records;
}

}  // namespace kvor::sim
