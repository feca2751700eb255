// The display arithmetic as tables: tolerances, band, zoom, colour, cursor, shadow, output lights.
#include "live/display_rules.h"

#include <gtest/gtest.h>

namespace kvor::live {
namespace {

TEST(DisplayRules, PixelRollBandZoomAndColour) {
  struct Case {
    const char* name;
    std::uint16_t teach, upperTol, lowerTol, measured;
    int pixelCount;
    std::int32_t upperLimit, lowerLimit;
    YRange zoom;
    bool out;
  };
  const Case cases[] = {
      {"above the band", 512, 100, 100, 620, 1024, 612, 412, {312, 712}, true},
      {"on the upper limit", 512, 100, 100, 612, 1024, 612, 412, {312, 712}, false},
      {"narrow lower tolerance", 512, 100, 30, 512, 1024, 612, 482, {472, 712}, false},
      {"narrow lower tolerance, value below it",
       512,
       100,
       30,
       400,
       1024,
       612,
       482,
       {340, 712},
       true},
      {"narrow upper tolerance, value above it",
       512,
       30,
       100,
       600,
       1024,
       542,
       412,
       {312, 660},
       true},
      {"wide upper tolerance, value above it",
       512,
       100,
       100,
       800,
       1024,
       612,
       412,
       {312, 900},
       true},
      {"lower limit raised to 1", 20, 100, 50, 5, 1024, 120, 1, {1, 220}, false},
      {"upper limit and zoom held on the line",
       1000,
       100,
       100,
       1000,
       1024,
       1023,
       900,
       {800, 1023},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRollStep step = PixelRoll({.teach = c.teach,
                                          .tolerances = {c.upperTol, c.lowerTol},
                                          .measured = c.measured,
                                          .maximum = 0,
                                          .minimum = 0,
                                          .analogOutMode = 0,
                                          .pixelCount = c.pixelCount});
    EXPECT_EQ(step.upperLimit, c.upperLimit);
    EXPECT_EQ(step.lowerLimit, c.lowerLimit);
    EXPECT_EQ(step.zoom, c.zoom);
    EXPECT_EQ(step.outOfTolerance, c.out);
    EXPECT_EQ(step.sample[0], c.upperLimit);
    EXPECT_EQ(step.sample[1], c.lowerLimit);
    EXPECT_EQ(step.sample[2], c.teach);
    EXPECT_EQ(step.sample[3], c.measured);
  }
}

TEST(DisplayRules, HardwareModesOneAndThreeTakeThePotentiometersTolerance) {
  EXPECT_EQ(PixelTolerances(true, 3, 25, 100, 80), (ToleranceValues{25, 25}));
  EXPECT_EQ(PixelTolerances(true, 1, 25, 100, 80), (ToleranceValues{25, 25}));
  EXPECT_EQ(PixelTolerances(true, 2, 25, 100, 80), (ToleranceValues{100, 80}));
  EXPECT_EQ(PixelTolerances(false, 3, 25, 100, 80), (ToleranceValues{100, 80}));  // layout C
  EXPECT_DOUBLE_EQ(ToleranceMm(25, 1024), 0.025);
  EXPECT_DOUBLE_EQ(ToleranceMm(100, 2048), 0.2);
}

TEST(DisplayRules, AnalogOutModeChoosesTheExtraTracesAndTheFirstDisplay) {
  struct Case {
    int mode;
    bool replace;
    AnalogTraces traces;
    double display;
  };
  // measured 500, maximum 700, minimum 1023 on a 1024-pixel line (no minimum held yet)
  const Case cases[] = {
      {0, true, {500, 500}, 500},    {1, true, {500, 700}, 700},   {2, true, {1, 500}, 1023},
      {2, false, {1023, 500}, 1023}, {3, true, {1023, 700}, -323}, {7, true, {1023, 1}, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(AnalogOutTraces(c.mode, 500, 700, 1023, 1024, c.replace), c.traces);
    EXPECT_DOUBLE_EQ(AnalogDisplayValue(c.mode, 500, 700, 1023), c.display);
  }
}

TEST(DisplayRules, MicrometreRollHoldsTheBandInTheMeasuringRange) {
  struct Case {
    const char* name;
    int hardwareMode;
    std::uint16_t hardwareTolerance;
    std::int32_t teach, high, low, start, span, measured;
    bool fromSet;
    ToleranceValues tolerances;
    std::int32_t upper, lower;
    YRange zoomMm;
    bool out;
  };
  const Case cases[] = {
      {"the set's tolerances",
       0,
       0,
       30000,
       2000,
       1000,
       20000,
       30000,
       33000,
       true,
       {2000, 1000},
       32000,
       29000,
       {28, 34},
       true},
      {"the potentiometer's share of the range on both sides",
       3,
       100,
       30000,
       2000,
       1000,
       20000,
       30000,
       33000,
       false,
       {1464, 1464},
       31464,
       28536,
       {28, 34},
       true},
      {"upper bound held at the range's end",
       2,
       0,
       49000,
       5000,
       500,
       20000,
       30000,
       49000,
       true,
       {1000, 500},
       50000,
       48500,
       {47, 50},
       false},
      {"lower bound held at the range's start",
       0,
       0,
       21000,
       500,
       5000,
       20000,
       30000,
       21000,
       true,
       {500, 1000},
       21500,
       20000,
       {20, 22},
       false},
      {"a zoom inside one millimetre keeps a millimetre",
       0,
       0,
       30400,
       100,
       100,
       30000,
       1000,
       30400,
       true,
       {100, 100},
       30500,
       30300,
       {30, 31},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MicrometreRollStep step = MicrometreRoll({.hardwareMode = c.hardwareMode,
                                                    .hardwareTolerance = c.hardwareTolerance,
                                                    .teachUm = c.teach,
                                                    .toleranceHighUm = c.high,
                                                    .toleranceLowUm = c.low,
                                                    .rangeStartUm = c.start,
                                                    .rangeSpanUm = c.span,
                                                    .measuredUm = c.measured,
                                                    .maximumUm = 0,
                                                    .minimumUm = 0,
                                                    .analogOutMode = 0,
                                                    .pixelCount = 1024});
    EXPECT_EQ(step.tolerancesFromSet, c.fromSet);
    EXPECT_EQ(step.tolerances, c.tolerances);
    EXPECT_EQ(step.upperBoundUm, c.upper);
    EXPECT_EQ(step.lowerBoundUm, c.lower);
    EXPECT_EQ(step.zoomMm, c.zoomMm);
    EXPECT_EQ(step.outOfTolerance, c.out);
    EXPECT_DOUBLE_EQ(step.sample[3], c.measured / 1000.0);
  }
  const MicrometreRollStep range = MicrometreRoll({.rangeStartUm = 20000, .rangeSpanUm = 30000});
  EXPECT_EQ(range.rangeMinMm, 20);
  EXPECT_EQ(range.rangeMaxMm, 51);
}

TEST(DisplayRules, MicrometreRollWithoutAMeasuringRangeHoldsNothingToIt) {
  struct Case {
    const char* name;
    int hardwareMode;
    std::int32_t span, measured;
    bool judged, out;
    std::int32_t upper, lower;
    YRange axisMm;
  };
  const Case cases[] = {
      {"inside the set's band", 0, 0, 31000, true, false, 32000, 29000, {28, 34}},
      {"above it", 2, 0, 36000, true, true, 32000, 29000, {28, 36}},
      {"a negative span is no range either", 0, -5000, 31000, true, false, 32000, 29000, {28, 34}},
      {"the potentiometer's share of no span", 1, 0, 31000, false, false, 30000, 30000, {30, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MicrometreRollStep step = MicrometreRoll({.hardwareMode = c.hardwareMode,
                                                    .hardwareTolerance = 100,
                                                    .teachUm = 30000,
                                                    .toleranceHighUm = 2000,
                                                    .toleranceLowUm = 1000,
                                                    .rangeStartUm = 0,
                                                    .rangeSpanUm = c.span,
                                                    .measuredUm = c.measured});
    EXPECT_FALSE(step.rangeKnown);
    EXPECT_EQ(step.judged, c.judged);
    EXPECT_EQ(step.outOfTolerance, c.out);
    EXPECT_EQ(step.upperBoundUm, c.upper);
    EXPECT_EQ(step.lowerBoundUm, c.lower);
    EXPECT_EQ(step.tolerances.upper, c.upper - 30000);
    EXPECT_EQ(step.tolerances.lower, 30000 - c.lower);
    EXPECT_EQ(step.rangeMinMm, c.axisMm.min);
    EXPECT_EQ(step.rangeMaxMm, c.axisMm.max);
  }
}

TEST(DisplayRules, DisplayColourBandOfLayoutsAAndC) {
  // Teach 20 with lower tolerance 50: the lower limit is raised to 1, so 5 is within.
  EXPECT_FALSE(PixelDisplayOutOfTolerance(20, {100, 50}, 5, false, 1024));
  EXPECT_TRUE(PixelDisplayOutOfTolerance(20, {100, 10}, 5, false, 1024));
  // Layout C lowers the upper limit to the pixel count; layout A does not.
  EXPECT_TRUE(PixelDisplayOutOfTolerance(1000, {100, 100}, 1050, true, 1024));
  EXPECT_FALSE(PixelDisplayOutOfTolerance(1000, {100, 100}, 1050, false, 1024));
}

TEST(DisplayRules, PositionCursorFollowsTheEvaluationModeAndTheSensorType) {
  using R = CursorRule;
  struct Case {
    int mode, type;
    std::uint16_t left, right;
    R rule;
    int expected;
  };
  const Case cases[] = {
      {0, 1, 100, 200, R::EdgeSensorTakesEdges, 100},
      {0, 2, 100, 200, R::EdgeSensorTakesEdges, 150},
      {1, 1, 100, 200, R::EdgeSensorTakesEdges, 200},
      {1, 3, 100, 201, R::EdgeSensorTakesEdges, 150},
      {2, 1, 0, 200, R::EdgeSensorTakesEdges, 1},
      {3, 1, 100, 0, R::EdgeSensorTakesEdges, 1},
      {2, 1, 100, 200, R::EdgeSensorTakesEdges, 150},
      {0, 2, 100, 200, R::AngledSensorTakesMiddle, 150},
      {0, 3, 100, 200, R::AngledSensorTakesMiddle, 100},
      {1, 1, 100, 200, R::AngledSensorTakesMiddle, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " type " << c.type);
    EXPECT_EQ(CursorPosition(c.mode, c.type, c.left, c.right, c.rule), c.expected);
  }
  EXPECT_EQ(ClampCursor(0, 1, 1024, 1024), 1);
  EXPECT_EQ(ClampCursor(0, 0, 1024, 1024), 1);
  EXPECT_EQ(ClampCursor(5000, 1, 1024, 2048), 1024);
  EXPECT_EQ(ClampCursor(900, 1, 1024, 512), 512);
}

TEST(DisplayRules, ShadowAndOutputLights) {
  EXPECT_FALSE(ShadowOf(0, 300, 300, 1, 2, 1024).has_value());
  EXPECT_EQ(ShadowOf(1, 300, 300, 10, 200, 1000), (Shadow{300, 1000}));
  EXPECT_EQ(ShadowOf(1, 300, 300, 200, 10, 1000), (Shadow{1, 300}));
  EXPECT_EQ(ShadowOf(2, 300, 450, 0, 0, 1000), (Shadow{300, 450}));

  EXPECT_EQ(OutputLightsOf(1), (OutputLights{true, false}));
  EXPECT_EQ(OutputLightsOf(2), (OutputLights{false, true}));
  EXPECT_EQ(OutputLightsOf(3), (OutputLights{true, true}));
  EXPECT_EQ(OutputLightsOf(4), (OutputLights{false, false}));
  EXPECT_EQ(OutputLightsOf(0), (OutputLights{false, false}));
}

}  // namespace
}  // namespace kvor::live
