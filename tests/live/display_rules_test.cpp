// The display arithmetic as tables: tolerances, band, zoom, colour, cursor, shadow, output lights.
#include "live/display_rules.h"

#include <gtest/gtest.h>

namespace kvor::live {
namespace {

TEST(DisplayRules, PixelRollBandZoomAndColour) {
  struct Case {
    const char* name;
    std::uint16_t teach = 0;
    ToleranceValues tolerances;  // in pixels
    std::uint16_t measured = 0;
    // expected
    std::int32_t upperLimit = 0, lowerLimit = 0;
    // A tolerance of 100 puts the zoom edge 100 beyond the limit, 612 + 100 = 712, while one of 30
    // puts it only 10 beyond, 482 - 10 = 472. A value past that edge moves it out: 800 gives 800 +
    // 100 = 900, and with the tolerance of 30 a value of 600 gives 600 + 60 = 660. The value 620
    // is out of tolerance but still inside 712, so it leaves the zoom as it is.
    YRange zoom;
    bool out = false;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "above the band",
       .teach = 512, .tolerances = {100, 100}, .measured = 620,
       .upperLimit = 612, .lowerLimit = 412, .zoom = {312, 712}, .out = true},
      {.name = "on the upper limit",
       .teach = 512, .tolerances = {100, 100}, .measured = 612,
       .upperLimit = 612, .lowerLimit = 412, .zoom = {312, 712}, .out = false},
      {.name = "narrow lower tolerance",
       .teach = 512, .tolerances = {100, 30}, .measured = 512,
       .upperLimit = 612, .lowerLimit = 482, .zoom = {472, 712}, .out = false},
      {.name = "narrow lower tolerance, value below it",
       .teach = 512, .tolerances = {100, 30}, .measured = 400,
       .upperLimit = 612, .lowerLimit = 482, .zoom = {340, 712}, .out = true},
      {.name = "narrow upper tolerance, value above it",
       .teach = 512, .tolerances = {30, 100}, .measured = 600,
       .upperLimit = 542, .lowerLimit = 412, .zoom = {312, 660}, .out = true},
      {.name = "wide upper tolerance, value above it",
       .teach = 512, .tolerances = {100, 100}, .measured = 800,
       .upperLimit = 612, .lowerLimit = 412, .zoom = {312, 900}, .out = true},
      {.name = "lower limit raised to 1",
       .teach = 20, .tolerances = {100, 50}, .measured = 5,
       .upperLimit = 120, .lowerLimit = 1, .zoom = {1, 220}, .out = false},
      {.name = "upper limit and zoom held on the line",
       .teach = 1000, .tolerances = {100, 100}, .measured = 1000,
       .upperLimit = 1023, .lowerLimit = 900, .zoom = {800, 1023}, .out = false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRollStep step = PixelRoll({.teach = c.teach,
                                          .tolerances = c.tolerances,
                                          .measured = c.measured,
                                          .maximum = 0,
                                          .minimum = 0,
                                          .analogOutMode = 0,
                                          .pixelCount = 1024});
    EXPECT_EQ(step.upperLimit, c.upperLimit);
    EXPECT_EQ(step.lowerLimit, c.lowerLimit);
    EXPECT_EQ(step.zoom, c.zoom);
    EXPECT_EQ(step.outOfTolerance, c.out);
    // The order of the samples is fixed: upper limit, lower limit, teach value, measured value.
    // The two limits are the ones already held on the line, such as 1 instead of 20 - 50 = -30.
    EXPECT_EQ(step.sample[0], c.upperLimit);
    EXPECT_EQ(step.sample[1], c.lowerLimit);
    EXPECT_EQ(step.sample[2], c.teach);
    EXPECT_EQ(step.sample[3], c.measured);
  }
}

TEST(DisplayRules, HardwareModesOneAndThreeTakeThePotentiometersTolerance) {
  // The potentiometer's 25 replaces both the upper 100 and the lower 80. It takes the first
  // argument being true as well as mode 1 or 3; otherwise the set's own pair comes back unchanged.
  EXPECT_EQ(PixelTolerances(true, 3, 25, 100, 80), (ToleranceValues{25, 25}));
  EXPECT_EQ(PixelTolerances(true, 1, 25, 100, 80), (ToleranceValues{25, 25}));
  EXPECT_EQ(PixelTolerances(true, 2, 25, 100, 80), (ToleranceValues{100, 80}));
  EXPECT_EQ(PixelTolerances(false, 3, 25, 100, 80), (ToleranceValues{100, 80}));  // layout C
  EXPECT_DOUBLE_EQ(ToleranceMm(25, 1024), 0.025);
  // The result grows with the pixel count: 100 on 2048 pixels gives 0.2 mm, twice the 0.1 mm that
  // the scale of the line above would give on 1024.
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
  // The replacement touches the traces and not the display: in mode 2 an unheld minimum of 1023 is
  // drawn as 1 but still displayed as 1023. Mode 3 draws it as 1023 even with replace set, and
  // displays maximum minus minimum, 700 - 1023 = -323. Mode 7 stands for a value outside 0 to 3
  // and displays the measured 500.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(AnalogOutTraces(c.mode, 500, 700, 1023, 1024, c.replace), c.traces);
    EXPECT_DOUBLE_EQ(AnalogDisplayValue(c.mode, 500, 700, 1023), c.display);
  }
}

TEST(DisplayRules, MicrometreRollHoldsTheBandInTheMeasuringRange) {
  struct Case {
    const char* name;
    int hardwareMode = 0;
    std::uint16_t hardwareTolerance = 0;
    std::int32_t teach = 0, high = 0, low = 0, start = 0, span = 0, measured = 0;
    // expected
    bool fromSet = false;
    // These are the tolerances left after the bounds are held in the range, not the ones passed
    // in. Teach 49000 with 5000 above would reach 54000, but the range ends at 20000 + 30000 =
    // 50000, so the upper tolerance becomes 1000.
    ToleranceValues tolerances;
    std::int32_t upper = 0, lower = 0;
    YRange zoomMm;
    bool out = false;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "the set's tolerances",
       .hardwareMode = 0, .hardwareTolerance = 0,
       .teach = 30000, .high = 2000, .low = 1000, .start = 20000, .span = 30000, .measured = 33000,
       .fromSet = true, .tolerances = {2000, 1000},
       .upper = 32000, .lower = 29000, .zoomMm = {28, 34}, .out = true},
      {.name = "the potentiometer's share of the range on both sides",
       .hardwareMode = 3, .hardwareTolerance = 100,
       .teach = 30000, .high = 2000, .low = 1000, .start = 20000, .span = 30000, .measured = 33000,
       .fromSet = false, .tolerances = {1464, 1464},
       .upper = 31464, .lower = 28536, .zoomMm = {28, 34}, .out = true},
      {.name = "upper bound held at the range's end",
       .hardwareMode = 2, .hardwareTolerance = 0,
       .teach = 49000, .high = 5000, .low = 500, .start = 20000, .span = 30000, .measured = 49000,
       .fromSet = true, .tolerances = {1000, 500},
       .upper = 50000, .lower = 48500, .zoomMm = {47, 50}, .out = false},
      {.name = "lower bound held at the range's start",
       .hardwareMode = 0, .hardwareTolerance = 0,
       .teach = 21000, .high = 500, .low = 5000, .start = 20000, .span = 30000, .measured = 21000,
       .fromSet = true, .tolerances = {500, 1000},
       .upper = 21500, .lower = 20000, .zoomMm = {20, 22}, .out = false},
      {.name = "a zoom inside one millimetre keeps a millimetre",
       .hardwareMode = 0, .hardwareTolerance = 0,
       .teach = 30400, .high = 100, .low = 100, .start = 30000, .span = 1000, .measured = 30400,
       .fromSet = true, .tolerances = {100, 100},
       .upper = 30500, .lower = 30300, .zoomMm = {30, 31}, .out = false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In mode 3 the tolerance is a share of the span for both sides: 100 * 30000 / 1024 / 2 is
    // 1464.8, cut to 1464, which gives 31464 and 28536 around the teach value 30000. Modes 0 and 2
    // use the set's values.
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
    // The zoom is in whole millimetres although the bounds are in micrometres. With the bounds
    // 30300 and 30500 both edges would fall within the same millimetre, so the zoom is kept one
    // millimetre wide, 30 to 31, and the axis never has zero height there.
    EXPECT_EQ(step.zoomMm, c.zoomMm);
    EXPECT_EQ(step.outOfTolerance, c.out);
    // The samples are in millimetres, unlike the bounds: 33000 is stored as 33.0.
    EXPECT_DOUBLE_EQ(step.sample[3], c.measured / 1000.0);
  }
  // The range axis ends one millimetre past the range: 20000 + 30000 is 50 mm and the axis goes to
  // 51.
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
  // Without a span the bounds are plain teach plus and minus tolerance, and the axis is built from
  // the band and the value: 36000 stretches it from 34 to 36. In mode 1 the tolerance is a share
  // of a span of zero, so both bounds fall on the teach value. Nothing is judged then, and 31000
  // is not reported as out although it differs from 30000.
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
    // The tolerances must match the bounds on each side, so in the mode 1 case both are 0 and not
    // the set's 2000 and 1000.
    EXPECT_EQ(step.tolerances.upper, c.upper - 30000);
    EXPECT_EQ(step.tolerances.lower, 30000 - c.lower);
    EXPECT_EQ(step.rangeMinMm, c.axisMm.min);
    EXPECT_EQ(step.rangeMaxMm, c.axisMm.max);
  }
}

TEST(DisplayRules, DisplayColourBandOfLayoutsAAndC) {
  // Teach 20 with lower tolerance 50: the lower limit is raised to 1, so 5 is within.
  EXPECT_FALSE(PixelDisplayOutOfTolerance(20, {100, 50}, 5, false, 1024));
  // With a lower tolerance of 10 the limit is 20 - 10 = 10 and needs no raising, so 5 is outside.
  EXPECT_TRUE(PixelDisplayOutOfTolerance(20, {100, 10}, 5, false, 1024));
  // Layout C lowers the upper limit to the pixel count; layout A does not.
  EXPECT_TRUE(PixelDisplayOutOfTolerance(1000, {100, 100}, 1050, true, 1024));
  // The limit stays at 1000 + 100 = 1100, beyond the last pixel, so 1050 counts as within.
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
  // Mode 0 takes the left edge and mode 1 the right one, unless the rule and the type call for the
  // middle. Under EdgeSensorTakesEdges type 1 gets the edge and types 2 and 3 the middle; under
  // AngledSensorTakesMiddle type 2 gets the middle and types 1 and 3 the edge. The middle is cut
  // to a whole pixel: (100 + 201) / 2 gives 150. In modes 2 and 3 a missing edge, given as 0,
  // yields 1 and not half of the other edge.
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
  // A lower bound of 0 still gives 1, the first pixel. At the upper end the smaller of the last
  // two arguments decides: 1024 against 2048 pixels, but 512 when the line has only 512.
  EXPECT_EQ(ClampCursor(0, 0, 1024, 1024), 1);
  EXPECT_EQ(ClampCursor(5000, 1, 1024, 2048), 1024);
  EXPECT_EQ(ClampCursor(900, 1, 1024, 512), 512);
}

TEST(DisplayRules, ShadowAndOutputLights) {
  EXPECT_FALSE(ShadowOf(0, 300, 300, 1, 2, 1024).has_value());
  // With one edge the two numbers after the edges choose the side: 10 before 200 puts the shadow
  // from the edge to the last pixel, 200 before 10 from pixel 1 to the edge. With two edges the
  // shadow lies between them and those numbers are not needed.
  EXPECT_EQ(ShadowOf(1, 300, 300, 10, 200, 1000), (Shadow{300, 1000}));
  EXPECT_EQ(ShadowOf(1, 300, 300, 200, 10, 1000), (Shadow{1, 300}));
  EXPECT_EQ(ShadowOf(2, 300, 450, 0, 0, 1000), (Shadow{300, 450}));

  EXPECT_EQ(OutputLightsOf(1), (OutputLights{true, false}));
  EXPECT_EQ(OutputLightsOf(2), (OutputLights{false, true}));
  EXPECT_EQ(OutputLightsOf(3), (OutputLights{true, true}));
  // The codes 1 to 3 read like two bits, one for each light, but 4 switches both off just as 0
  // does.
  EXPECT_EQ(OutputLightsOf(4), (OutputLights{false, false}));
  EXPECT_EQ(OutputLightsOf(0), (OutputLights{false, false}));
}

}  // namespace
}  // namespace kvor::live
