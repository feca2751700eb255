// The graphs' lines: the bound rules of both kinds of layout, and LinesOf drawing all five lines
// from one source.
#include "wire/threshold_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>

namespace kvor::wire {
namespace {

using enum Field;

struct PixelCase {
  std::uint16_t teach;
  std::uint16_t upperTolerance;
  std::uint16_t lowerTolerance;
  int pixelCount;
  Bounds expected;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << "teach " << c.teach << " +" << c.upperTolerance << " -" << c.lowerTolerance << " with "
      << c.pixelCount << " pixels gives " << c.expected.lower << " to " << c.expected.upper;
}

class PixelBounds : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelBounds, AreSigned16BitResultsHeldWithinTheLine) {
  const PixelCase c = GetParam();
  EXPECT_EQ(PixelBoundsOf(c.teach, c.upperTolerance, c.lowerTolerance, c.pixelCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelBounds,
    testing::Values(PixelCase{512, 100, 100, 1024, {412, 612}},
                    PixelCase{30, 100, 100, 4096, {0, 130}},        // negative lower becomes 0
                    PixelCase{4000, 200, 100, 4096, {3900, 4096}},  // upper limited to the line
                    PixelCase{4000, 96, 0, 4096, {4000, 4096}},
                    PixelCase{1000, 1048, 1000, 2048, {0, 2048}},
                    // 16-bit arithmetic: the results wrap before the limits apply.
                    PixelCase{30000, 5000, 0, 16384, {30000, -30536}},
                    PixelCase{100, 0, 40000, 16384, {25636, 100}}));

struct MicrometreCase {
  std::int32_t teach;
  std::int32_t upperTolerance;
  std::int32_t lowerTolerance;
  Bounds expected;
};

void PrintTo(const MicrometreCase& c, std::ostream* os) {
  *os << "teach " << c.teach << " +" << c.upperTolerance << " -" << c.lowerTolerance << " gives "
      << c.expected.lower << " to " << c.expected.upper;
}

class MicrometreBounds : public testing::TestWithParam<MicrometreCase> {};

TEST_P(MicrometreBounds, AreNeverNegativeBelowAndAtMost2000000Above) {
  const MicrometreCase c = GetParam();
  EXPECT_EQ(MicrometreBoundsOf(c.teach, c.upperTolerance, c.lowerTolerance), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MicrometreBounds,
    testing::Values(MicrometreCase{1000000, 5000, 2000, {998000, 1005000}},
                    MicrometreCase{10000, 2000, 3000, {7000, 12000}},
                    MicrometreCase{100, 500, 500, {0, 600}},
                    MicrometreCase{2000000, 5000, 0, {2000000, 2000000}},
                    // Typed in as 1999 mm + 5 mm: held like any other set's bound.
                    MicrometreCase{1999000, 5000, 2000000, {0, 2000000}},
                    // Signed 32-bit sums wrap as two words would: a tolerance of -1 (4294967295
                    // read unsigned) moves the lower bound up by one.
                    MicrometreCase{2000, 0, -1, {2001, 2000}}));

struct LinesCase {
  const char* name;
  LineSource source;
  int pixelCount;
  int videoMax;
  std::uint16_t trigger;
  std::uint16_t video;
  std::int32_t lower;
  std::int32_t upper;
};

template <typename T, std::size_t N>
bool AllAre(const std::array<T, N>& line, std::int64_t value) {
  return std::ranges::all_of(line, [value](T v) { return v == value; });
}

TEST(ThresholdLines, AreAllDrawnFromTheSourceByTheBoundRuleOfItsLayout) {
  using L = Layout;
  // clang-format off
  const LinesCase cases[] = {
      // name, source {layout, teach, +tolerance, -tolerance, trigger, video %},
      //   pixel count, video max, then the lines: trigger, video, lower, upper
      {"pixels",                                 {L::A, 512, 100, 100, 300, 25},
       1024, 255,   300,  63,   412, 612},
      {"pixels: negative lower",                 {L::A, 30, 50, 100, 256, 25},
       4096, 255,   256,  63,   0, 80},
      {"pixels: upper held at the pixel count",  {L::C, 2000, 100, 50, 123, 50},
       2048, 256,   123, 128,   1950, 2048},
      {"micrometres: no pixel limit",            {L::B, 3000000, 0, 1000000, 40, 10},
       1024, 256,    40,  25,   2000000, 2000000},
      {"micrometres: negative lower",            {L::B, 100, 500, 500, 40, 950},
       1024, 1024,   40, 9728,  0, 600},
  };
  // clang-format on
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ThresholdLines lines = LinesOf(c.source, c.pixelCount, c.videoMax);
    EXPECT_TRUE(AllAre(lines.TriggerThresholdLine, c.trigger));
    EXPECT_TRUE(AllAre(lines.VideoThresholdLine, c.video));
    EXPECT_TRUE(AllAre(lines.TeachLine, c.source.teach));
    EXPECT_TRUE(AllAre(lines.LowerBoundLine, c.lower)) << lines.LowerBoundLine[0];
    EXPECT_TRUE(AllAre(lines.UpperBoundLine, c.upper)) << lines.UpperBoundLine[0];
    EXPECT_EQ(lines.source, c.source);
  }
}

TEST(ThresholdLines, TakeTeachTolerancesAndThresholdsFromTheFieldsOfEachLayout) {
  ParameterState state;
  state.A.Set(TeachValue, 11);
  state.A.Set(UpperTolerance, 12);
  state.A.Set(LowerTolerance, 13);
  state.A.Set(TriggerThreshold, 14);
  state.A.Set(VideoThreshold, 15);
  state.B.Set(UmTeach, -21);
  state.B.Set(UmToleranceHigh, 22);
  state.B.Set(UmToleranceLow, 23);
  state.B.Set(TriggerThreshold, 24);
  state.B.Set(VideoThreshold, 25);
  state.C.Set(TeachValue, 31);
  state.C.Set(UpperTolerance, 32);
  state.C.Set(LowerTolerance, 33);
  state.C.Set(TriggerThreshold, 34);
  state.C.Set(VideoThreshold, 35);
  EXPECT_EQ(LineSourceOf(state.A), (LineSource{Layout::A, 11, 12, 13, 14, 15}));
  EXPECT_EQ(LineSourceOf(state.B), (LineSource{Layout::B, -21, 22, 23, 24, 25}));
  EXPECT_EQ(LineSourceOf(state.C), (LineSource{Layout::C, 31, 32, 33, 34, 35}));
}

}  // namespace
}  // namespace kvor::wire
