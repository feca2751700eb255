#include "wire/parameter_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "support/parameter_names.h"
#include "wire/frame.h"

namespace kvor::wire {
namespace {

using enum Field;

constexpr Layout kLayouts[] = {Layout::A, Layout::B, Layout::C};

SensorIdentity IdentityFor(Layout layout, std::uint16_t pixelCount = 4096) {
  SensorIdentity sensor;
  sensor.PixelCount = pixelCount;
  switch (layout) {
    case Layout::A:
      sensor.HardwareSubVersion = 317;
      sensor.Type = wire::HardwareType::Edge;
      break;
    case Layout::B:
      sensor.HardwareSubVersion = 318;
      sensor.Type = wire::HardwareType::Edge;
      break;
    case Layout::C:
      sensor.ModelCode = 20020;
      sensor.HardwareSubVersion = 400;
      sensor.Type = wire::HardwareType::KxLine;
      break;
  }
  return sensor;
}

// Words no two positions, records or layouts share, with high bits set so that wide fields read
// negative and a lost sign or a swapped half shows.
FrameWords DistinctWords(Layout layout, int which) {
  FrameWords words{};
  for (int i = 0; i < 15; ++i) {
    words[i] =
        static_cast<std::uint16_t>(0xA000 + 0x100 * static_cast<int>(layout) + 0x10 * which + i);
  }
  words[15] = 0x5A5A;
  return words;
}

// Every set of the state holds words of its own, so a decode into the wrong set or record shows.
ParameterState DistinctState() {
  ParameterState state;
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      const FrameWords words = DistinctWords(layout, which);
      for (int i = 0; i < 15; ++i) {
        state.SetOf(layout).RecordOf(which)[i] = static_cast<std::uint16_t>(~words[i]);
      }
    }
  }
  return state;
}

TEST(ParameterWords, EncodeWritesTheRecordOfTheConversionLayoutAndKeepsWord15) {
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout) << " record " << which);
      ParameterState state = DistinctState();
      FrameWords frame{};
      frame[15] = 0x5A5A;
      ThresholdLines lines;
      EncodeParameterWords(state, IdentityFor(layout), which, frame, lines);
      const Record& expected = state.SetOf(layout).RecordOf(which);
      for (int i = 0; i < 15; ++i) EXPECT_EQ(frame[i], expected[i]) << "word " << i;
      EXPECT_EQ(frame[15], 0x5A5A);
    }
  }
}

TEST(ParameterWords, DecodeReplacesOnlyTheNamedRecordOfTheConversionLayout) {
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout) << " record " << which);
      ParameterState state = DistinctState();
      ParameterState expected = state;
      const FrameWords words = DistinctWords(layout, which);
      for (int i = 0; i < 15; ++i) expected.SetOf(layout).RecordOf(which)[i] = words[i];
      ThresholdLines lines;
      DecodeParameterWords(state, IdentityFor(layout), which, words, lines);
      EXPECT_EQ(state, expected);
    }
  }
}

TEST(ParameterWords, DecodingLayoutBPara1LeavesPowerOfLayoutCAlone) {
  ParameterState state;
  ThresholdLines lines;
  DecodeParameterWords(state, IdentityFor(Layout::B), 1, DistinctWords(Layout::B, 1), lines);
  EXPECT_EQ(state.C.Get(Power), 500);
  EXPECT_EQ(state.B.Get(Power), 0);
}

// Encode a set, decode its words into a fresh state: every field, Para3..Para14 included,
// comes back unchanged.
TEST(ParameterWords, EncodeThenDecodeRoundTripsEveryField) {
  for (Layout layout : kLayouts) {
    SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout));
    const SensorIdentity sensor = IdentityFor(layout);
    ParameterState source;
    ParameterSet& set = source.SetOf(layout);
    std::int32_t value = -70000;  // wide fields negative and beyond 16 bits
    for (const FieldSpec& fieldSpec : FieldsOf(layout)) {
      set.Set(fieldSpec.field, fieldSpec.wide ? value : 0x8000 + static_cast<int>(fieldSpec.field));
      value -= 0x10001;
    }

    ParameterState target;
    ThresholdLines lines;
    for (int which = 0; which < 2; ++which) {
      FrameWords frame{};
      EncodeParameterWords(source, sensor, which, frame, lines);
      DecodeParameterWords(target, sensor, which, frame, lines);
    }
    for (const FieldSpec& fieldSpec : FieldsOf(layout)) {
      EXPECT_EQ(target.SetOf(layout).Get(fieldSpec.field), set.Get(fieldSpec.field))
          << fieldSpec.key;
    }
    EXPECT_EQ(target.SetOf(layout), set);
  }
}

// The bytes on the line: each word most significant byte first, a wide field low word first.
TEST(ParameterWords, WideFieldsReachTheLineLowWordFirst) {
  ParameterState state;
  state.B.Set(UmToleranceHigh, 2000000);
  state.A.Set(UmSlope, 1024);
  FrameWords frame{};
  ThresholdLines lines;
  wire::ByteBuffer tx{};

  EncodeParameterWords(state, IdentityFor(Layout::B), 0, frame, lines);
  wire::BuildCommandFrame(wire::cmd::kSendRam, 0, frame, tx);
  // Data word n starts at byte 6 + 2n: um-Tolerance-High is words 10 and 11.
  EXPECT_EQ(tx[26], 0x84);
  EXPECT_EQ(tx[27], 0x80);
  EXPECT_EQ(tx[28], 0x00);
  EXPECT_EQ(tx[29], 0x1E);

  EncodeParameterWords(state, IdentityFor(Layout::A), 1, frame, lines);
  wire::BuildCommandFrame(wire::cmd::kSendRam, 1, frame, tx);
  // um-Slope is words 11 and 12.
  EXPECT_EQ(tx[28], 0x04);
  EXPECT_EQ(tx[29], 0x00);
  EXPECT_EQ(tx[30], 0x00);
  EXPECT_EQ(tx[31], 0x00);
}

struct BoundsCase {
  std::uint16_t teach;
  std::uint16_t upperTolerance;
  std::uint16_t lowerTolerance;
  int pixelCount;
  PixelBounds expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
  *os << "teach " << c.teach << " +" << c.upperTolerance << " -" << c.lowerTolerance << " with "
      << c.pixelCount << " pixels gives " << c.expected.lower << " to " << c.expected.upper;
}

class PixelBoundsOf : public testing::TestWithParam<BoundsCase> {};

TEST_P(PixelBoundsOf, ComputeSigned16BitBoundsWithinTheLine) {
  const BoundsCase c = GetParam();
  EXPECT_EQ(BoundsOf(c.teach, c.upperTolerance, c.lowerTolerance, c.pixelCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelBoundsOf,
    testing::Values(BoundsCase{512, 100, 100, 1024, {412, 612}},
                    BoundsCase{30, 100, 100, 4096, {0, 130}},        // negative lower becomes 0
                    BoundsCase{4000, 200, 100, 4096, {3900, 4096}},  // upper limited to the line
                    BoundsCase{4000, 96, 0, 4096, {4000, 4096}},
                    BoundsCase{1000, 1048, 1000, 2048, {0, 2048}},
                    // 16-bit arithmetic: the results wrap before the limits apply.
                    BoundsCase{30000, 5000, 0, 16384, {30000, -30536}},
                    BoundsCase{100, 0, 40000, 16384, {25636, 100}}));

TEST(ThresholdLines, DecodeRefreshesTheLinesFromTheWholeSet) {
  ParameterState state;
  state.A.Set(TriggerThreshold, 300);
  ThresholdLines lines;
  lines.VideoThresholdLine.fill(77);
  lines.UpperBoundUm = 11;
  lines.LowerBoundUm = 22;

  FrameWords words{};
  words[6] = 30;   // Teach-Value
  words[7] = 50;   // Upper-Tolerance
  words[8] = 100;  // Lower-Tolerance
  DecodeParameterWords(state, IdentityFor(Layout::A), 0, words, lines);

  ThresholdLines expected;
  expected.TriggerThresholdLine.fill(300);  // from para1, which the decode did not touch
  expected.VideoThresholdLine.fill(77);     // not the conversions' business
  expected.TeachLine.fill(30);
  expected.UpperBoundLine.fill(80);
  expected.LowerBoundLine.fill(0);
  expected.UpperBoundUm = 11;  // micrometre bounds belong to layout B
  expected.LowerBoundUm = 22;
  EXPECT_EQ(lines, expected);
}

TEST(ThresholdLines, EncodeLimitsTheUpperBoundToTheSensorsPixelCount) {
  ParameterState state;
  state.C.Set(TeachValue, 2000);
  state.C.Set(UpperTolerance, 100);
  state.C.Set(LowerTolerance, 50);
  state.C.Set(TriggerThreshold, 123);
  FrameWords frame{};
  ThresholdLines lines;
  EncodeParameterWords(state, IdentityFor(Layout::C, 2048), 0, frame, lines);
  EXPECT_EQ(lines.TeachLine.front(), 2000);
  EXPECT_EQ(lines.UpperBoundLine.back(), 2048);
  EXPECT_EQ(lines.LowerBoundLine.back(), 1950);
  EXPECT_EQ(lines.TriggerThresholdLine.back(), 123);
}

struct MicrometreCase {
  std::int32_t teach;
  std::int32_t toleranceHigh;
  std::int32_t toleranceLow;
  std::int32_t upper;
  std::int32_t lower;
};

void PrintTo(const MicrometreCase& c, std::ostream* os) {
  *os << "teach " << c.teach << " +" << c.toleranceHigh << " -" << c.toleranceLow << " gives "
      << c.lower << " to " << c.upper;
}

class LayoutBBounds : public testing::TestWithParam<MicrometreCase> {};

TEST_P(LayoutBBounds, AreTeachPlusAndMinusTheTolerancesUncorrected) {
  const MicrometreCase c = GetParam();
  ParameterState state;
  state.B.Set(UmTeach, c.teach);
  state.B.Set(UmToleranceHigh, c.toleranceHigh);
  state.B.Set(UmToleranceLow, c.toleranceLow);
  FrameWords frame{};
  ThresholdLines lines;
  EncodeParameterWords(state, IdentityFor(Layout::B), 0, frame, lines);
  EXPECT_EQ(lines.UpperBoundUm, c.upper);
  EXPECT_EQ(lines.LowerBoundUm, c.lower);
  EXPECT_EQ(lines.TeachLine.back(), c.teach);
  EXPECT_EQ(lines.UpperBoundLine.back(), c.upper);
  EXPECT_EQ(lines.LowerBoundLine.back(), c.lower);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutBBounds,
    testing::Values(MicrometreCase{1000000, 5000, 2000, 1005000, 998000},
                    // No limits here: a negative lower and an upper past 2000000 stay.
                    MicrometreCase{100, 500, 500, 600, -400},
                    MicrometreCase{2000000, 5000, 0, 2005000, 2000000},
                    // Signed 32-bit sums wrap around.
                    MicrometreCase{kMax, 1, 0, kMin, kMax},
                    MicrometreCase{kMin, 0, 1, kMin, kMax}));

struct VideoCase {
  Layout layout;
  int videoMax;
  std::int32_t threshold;
  std::uint16_t level;
};

void PrintTo(const VideoCase& c, std::ostream* os) {
  *os << LayoutName(c.layout) << " " << c.videoMax << " x " << c.threshold << "% gives " << c.level;
}

class VideoThresholdLevel : public testing::TestWithParam<VideoCase> {};

TEST_P(VideoThresholdLevel, IsVideoMaxTimesThresholdPercentRoundedDown) {
  const VideoCase c = GetParam();
  ParameterSet set = DefaultSet(c.layout);
  set.Set(VideoThreshold, c.threshold);
  ThresholdLines lines;
  RefreshVideoThresholdLine(lines, set, c.videoMax);
  EXPECT_EQ(lines.VideoThresholdLine.front(), c.level);
  EXPECT_EQ(lines.VideoThresholdLine.back(), c.level);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoThresholdLevel,
                         testing::Values(VideoCase{Layout::A, 255, 25, 63},
                                         VideoCase{Layout::B, 256, 10, 25},
                                         VideoCase{Layout::C, 1024, 950, 9728},
                                         VideoCase{Layout::C, 256, 50, 128}));

}  // namespace
}  // namespace kvor::wire
