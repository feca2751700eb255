#include "params/panel_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/fake_ui.h"
#include "support/parameter_names.h"
#include "support/rig.h"
#include "support/sim_ports.h"
#include "support/virtual_pump.h"

namespace kvor::params {
namespace {

using enum wire::Field;
using gui::Ctl;
using gui::Graph;
using wire::HardwareType;

// An App on the test seams; the sensor's identity decides the layout.
class PanelBinding : public test::LinkFixture {
 protected:
  PanelBinding() : LinkFixture(test::Start::Bare) {}
};

// Calls the layout's own function directly, past the choice that ShowParameterSet makes from
// app.Sensor. The caller therefore has to set up a matching identity itself where the layout's
// behaviour depends on it.
void Show(app::App& app, wire::Layout layout) {
  switch (layout) {
    case wire::Layout::A:
      return ShowParameterSetA(app);
    case wire::Layout::B:
      return ShowParameterSetB(app);
    case wire::Layout::C:
      return ShowParameterSetC(app);
  }
}

// The counterpart of Show: it takes the panels into the set of the layout named by the caller,
// again without consulting the identity for the choice.
void Read(app::App& app, wire::Layout layout) {
  switch (layout) {
    case wire::Layout::A:
      return ReadParameterPanelsA(app);
    case wire::Layout::B:
      return ReadParameterPanelsB(app);
    case wire::Layout::C:
      return ReadParameterPanelsC(app);
  }
}

// The stored and corrected values are in the set's raw units, the shown one in the control's. A
// corrected tolerance of 2000000 um, for example, is expected on the panel as 2000.0 mm.
struct Correction {
  wire::Layout layout;
  wire::Field field;
  std::int32_t stored;
  std::int32_t corrected;
  Ctl ctl;       // where the corrected value appears
  double shown;  // what that control shows
};

TEST_F(PanelBinding, ShowingASetCorrectsItsInvalidValuesInTheSetAndOnThePanels) {
  // A correction is not always the nearest limit. VideoThreshold 951 becomes 950, but EvalBegin
  // 4097 falls back to 1 and a tolerance of -1 um becomes 2000000. The layouts differ as well:
  // EvalEnd 0 becomes 256 in A and B, but 1 in C.
  const Correction cases[] = {
      {wire::Layout::A, EvalMode, 7, 4, Ctl::Para1EvalMode, 4},
      {wire::Layout::A, Power, 1200, 500, Ctl::Para2Power, 500},
      {wire::Layout::A, VideoThreshold, 5, 10, Ctl::Para2VideoThreshold, 10},
      {wire::Layout::A, VideoThreshold, 951, 950, Ctl::Para2VideoThreshold, 950},
      {wire::Layout::A, EvalEnd, 0, 256, Ctl::MainEvalEnd, 256},
      {wire::Layout::A, EvalEnd, 5000, 4096, Ctl::MainEvalEnd, 4096},
      {wire::Layout::A, EvalBegin, 4097, 1, Ctl::MainEvalBegin, 1},
      {wire::Layout::A, UmSlope, 0, 1, Ctl::CalibSlope, 1.0 / 1024},
      {wire::Layout::A, HardwareMode, 9, 3, Ctl::Para1HardwareMode, 3},
      {wire::Layout::A, Rs232Baudrate, 5, 1, Ctl::ConnectBaudRate, 1},
      {wire::Layout::A, Rs232Mode, 3, 0, Ctl::RecRs232Mode, 0},
      {wire::Layout::B, EvalMode, 7, 4, Ctl::Para1EvalMode, 4},
      {wire::Layout::B, EvalEnd, 0, 256, Ctl::MainEvalEnd, 256},
      {wire::Layout::B, UmToleranceHigh, 2000001, 2000000, Ctl::Para1UpperTolMm, 2000.0},
      {wire::Layout::B, UmToleranceHigh, -1, 2000000, Ctl::MainUpperTolMm, 2000.0},
      {wire::Layout::C, EvalEnd, 0, 1, Ctl::MainEvalEnd, 1},
      {wire::Layout::C, TriggerMode, 3, 0, Ctl::Para2TriggerMode, 0},
      {wire::Layout::C, IntegrationTime, 5, 10, Ctl::Para2IntegrationTime, 0.01},
      {wire::Layout::C, IntegrationTime, 20001, 20000, Ctl::Para2IntegrationTime, 20.0},
      {wire::Layout::C, UmSlope, 0, 1, Ctl::CalibSlope, 1.0 / 1024},
  };
  for (const Correction& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout) + " " + FieldName(c.layout, c.field) + " " +
                 std::to_string(c.stored));
    // Below sub-version 316 the slope field carries the set's own scale.
    if (c.layout == wire::Layout::C) AsIfIdentified(wire::Layout::C, 315);
    // This is a reference into app.Params, so the correction made by Show can be seen through it.
    // The rows share one App, and a set keeps what earlier rows left in its other fields.
    wire::ParameterSet& set = app.Params.SetOf(c.layout);
    set.Set(c.field, c.stored);
    Show(app, c.layout);
    EXPECT_EQ(set.Get(c.field), c.corrected);
    EXPECT_DOUBLE_EQ(ui.GetReal(c.ctl), c.shown);
  }
}

TEST_F(PanelBinding, ZeroSlopeIsStoredAsOneBeforeTheScaleIsComputed) {
  app.Params.A.Set(UmSlope, 0);
  app.Params.A.Set(UpperTolerance, 1024);
  ShowParameterSetA(app);
  // The correction has to come before the division by 1024. Slope 1 gives 1/1024 um a pixel, so a
  // tolerance of 1024 pixels is 1 um, or 0.001 mm; a scale computed from the uncorrected 0 would
  // make the tolerance 0.
  EXPECT_EQ(app.Params.A.Get(UmSlope), 1);
  EXPECT_DOUBLE_EQ(app.Live.UmScale, 1.0 / 1024);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para1UpperTolMm), 0.001);
}

TEST_F(PanelBinding, MillimetreFieldsOfLayoutAFollowSlopeAndOffset) {
  wire::ParameterSet& set = app.Params.A;
  set.Set(TeachValue, 512);
  set.Set(UmSlope, 2048);
  set.Set(UmOffset, 3000);
  set.Set(UpperTolerance, 100);
  set.Set(LowerTolerance, 25);
  ShowParameterSetA(app);

  EXPECT_NEAR(ui.GetReal(Ctl::Para2TeachMm), 4.024, 1e-12);  // 512 x 2 / 1000 + 3
  // Tolerances are widths, so they take the scale but not the offset: 100 pixels x 2 um / 1000 is
  // 0.2 mm, without the 3 mm that the teach position gets.
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para1UpperTolMm), 0.2);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para1LowerTolMm), 0.05);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 0.2);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainLowerTolMm), 0.05);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibSlope), 2.0);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibStart), 3000.0);
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 512);
  EXPECT_DOUBLE_EQ(app.Live.UmScale, 2.0);
  EXPECT_DOUBLE_EQ(app.Live.UmOffset, 3000.0);
}

// The slope's words are a scale, taken unsigned; a negative micrometre offset keeps its sign (read
// unsigned it would show as 4294967.295 mm and push every teach entry to pixel 1).
TEST_F(PanelBinding, SlopeIsTakenUnsignedAndANegativeOffsetKeepsItsSign) {
  app.Params.A.Set(UmOffset, -1);
  app.Params.A.Set(UmSlope, -1024);
  // Teach value 0 leaves only the offset in the millimetre field, so the -0.001 mm expected below
  // does not depend on the huge scale.
  app.Params.A.Set(TeachValue, 0);
  ShowParameterSetA(app);
  EXPECT_DOUBLE_EQ(app.Live.UmOffset, -1.0);
  // The bits of -1024 read as unsigned are 4294967296 - 1024 = 4294966272, which gives a scale of
  // 4194303.
  EXPECT_DOUBLE_EQ(app.Live.UmScale, 4294966272.0 / 1024);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para2TeachMm), -0.001);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibStart), -1.0);

  ReadParameterPanelsA(app);
  EXPECT_EQ(app.Params.A.Get(UmOffset), -1);
  EXPECT_EQ(app.Params.A.Get(UmSlope), -1024) << "the same 32 bits come back";
}

TEST_F(PanelBinding, LayoutCTakesItsOwnScaleForTheMillimetreFields) {
  AsIfIdentified(wire::Layout::C, 315);
  // Layout A's slope is set to a different scale on purpose. With C's own 4 um a pixel the teach
  // position is 100 x 4 + 1000 = 1400 um, or 1.4 mm; with A's scale it would come out as 1.1 mm.
  app.Params.A.Set(UmSlope, 1024);
  app.Params.C.Set(UmSlope, 4096);
  app.Params.C.Set(UmOffset, 1000);
  app.Params.C.Set(TeachValue, 100);
  app.Params.C.Set(UpperTolerance, 10);
  ShowParameterSetC(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para2TeachMm), 1.4);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 0.04);
  EXPECT_DOUBLE_EQ(app.Live.UmScale, 4.0);
  EXPECT_DOUBLE_EQ(app.Live.UmOffset, 1000.0);
}

TEST_F(PanelBinding, LayoutBShowsItsMicrometreFieldsInMillimetres) {
  AsIfIdentified(wire::Layout::B);
  wire::ParameterSet& set = app.Params.B;
  // Layout B stores micrometres already, so these fields are only divided by 1000 and no pixel
  // scale enters: 12345 um is 12.345 mm.
  set.Set(UmTeach, 12345);
  set.Set(UmToleranceHigh, 1500);
  set.Set(UmToleranceLow, 250);
  ShowParameterSetB(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para2TeachMm), 12.345);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para1UpperTolMm), 1.5);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::Para1LowerTolMm), 0.25);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 1.5);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainLowerTolMm), 0.25);
}

TEST_F(PanelBinding, LayoutBLeavesThePixelTeachAndToleranceFieldsAlone) {
  AsIfIdentified(wire::Layout::B);
  for (const Ctl ctl : {Ctl::Para2TeachPx, Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx}) {
    // The 777 is a marker: had showing the set written to one of these fields, the marker would be
    // gone.
    ui.SetInt(ctl, 777);
  }
  ShowParameterSetB(app);
  for (const Ctl ctl : {Ctl::Para2TeachPx, Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx}) {
    EXPECT_EQ(ui.GetInt(ctl), 777);
  }
}

TEST_F(PanelBinding, LayoutBCopiesTheCalibrationRangeAndShowsTheLastScale) {
  AsIfIdentified(wire::Layout::B);
  app.Calib.CalibRangeStartUm = 20000;
  app.Calib.CalibRangeSpanUm = 50000;
  // For layout B the slope control shows whatever scale app.Live already holds, so a value is
  // planted here that must come through unchanged. The start control shows the start of the
  // calibration range instead.
  app.Live.UmScale = 2.5;
  ShowParameterSetB(app);
  EXPECT_EQ(app.Roll.RollRangeStartUm, 20000);
  EXPECT_EQ(app.Roll.RollRangeSpanUm, 50000);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibSlope), 2.5);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibStart), 20000.0);
}

TEST_F(PanelBinding, LayoutCFromSubVersion316ShowsTheXFlashCalibration) {
  AsIfIdentified(wire::Layout::C, 316);
  app.Calib.CalibInfo[8] = 2560;  // slope x 1024 = 2.5, low word first
  app.Calib.CalibInfo[9] = 0;
  app.Calib.CalibRangeStartUm = 12000;
  // The set's scale and offset differ from the calibration's, so a mix-up of the two sources shows
  // in the controls or in app.Live.
  app.Params.C.Set(UmSlope, 1024);
  app.Params.C.Set(UmOffset, 32767);
  ShowParameterSetC(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibSlope), 2.5);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibStart), 12000.0);
  // The set's own scale still converts its millimetre fields.
  EXPECT_DOUBLE_EQ(app.Live.UmScale, 1.0);
  EXPECT_DOUBLE_EQ(app.Live.UmOffset, 32767.0);

  // Reading back does not take the calibration into the set.
  ReadParameterPanelsC(app);
  // The controls now hold 2.5 and 12000. Had they been read into the set, the slope would be 2560
  // and the offset 12000.
  EXPECT_EQ(app.Params.C.Get(UmSlope), 1024);
  EXPECT_EQ(app.Params.C.Get(UmOffset), 32767);
}

TEST_F(PanelBinding, XFlashSlopeWordsAreUnsigned32BitLowWordFirst) {
  AsIfIdentified(wire::Layout::C, 400);
  app.Calib.CalibInfo[8] = 0x0000;
  // With the top bit set the two words make 2147483648. Taken as signed they would show a negative
  // slope, and with the words swapped the slope would be only 32.
  app.Calib.CalibInfo[9] = 0x8000;
  ShowParameterSetC(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibSlope), 2147483648.0 / 1024);
}

TEST_F(PanelBinding, LayoutCBelowSubVersion316ShowsAndReadsTheSetsScale) {
  AsIfIdentified(wire::Layout::C, 315);
  // These words would show as a slope of 2.5. Below sub-version 316 they must be passed over in
  // favour of the set's 3072 / 1024 = 3.0.
  app.Calib.CalibInfo[8] = 2560;
  app.Params.C.Set(UmSlope, 3072);
  app.Params.C.Set(UmOffset, 500);
  ShowParameterSetC(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibSlope), 3.0);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::CalibStart), 500.0);
  ui.SetReal(Ctl::CalibSlope, 1.5);
  // The start is stored in whole micrometres with the fraction cut off, not rounded, so 700.9
  // becomes 700. The slope goes back times 1024: 1.5 becomes 1536.
  ui.SetReal(Ctl::CalibStart, 700.9);
  ReadParameterPanelsC(app);
  EXPECT_EQ(app.Params.C.Get(UmSlope), 1536);
  EXPECT_EQ(app.Params.C.Get(UmOffset), 700);
}

// One entry on a panel and the raw value that reading must leave in the field. The control takes
// its value in the unit shown, the field is in the unit stored.
struct ReadBack {
  Ctl ctl;
  double value;
  wire::Field field;
  std::int32_t stored;
};

TEST_F(PanelBinding, LayoutBReadsMillimetresTimes1000WithTheFractionDropped) {
  AsIfIdentified(wire::Layout::B);
  // The cut goes towards zero, so -1.2345 mm gives -1234 and not -1235. 1.001 has no exact binary
  // form, and a bare cut of the product could lose a whole micrometre, yet 1001 is required.
  // 4294967.295 mm is 4294967295 um, whose 32 bits are those of -1.
  const ReadBack cases[] = {
      {Ctl::Para2TeachMm, 1.2345, UmTeach, 1234},
      {Ctl::Para2TeachMm, 1.001, UmTeach, 1001},
      {Ctl::Para2TeachMm, 0.0009, UmTeach, 0},
      {Ctl::Para2TeachMm, -1.2345, UmTeach, -1234},
      {Ctl::Para2TeachMm, 4294967.295, UmTeach, -1},
      {Ctl::Para1UpperTolMm, 2.0009, UmToleranceHigh, 2000},
      {Ctl::Para1LowerTolMm, 0.5, UmToleranceLow, 500},
  };
  for (const ReadBack& c : cases) {
    SCOPED_TRACE(c.value);
    ui.SetReal(c.ctl, c.value);
    ReadParameterPanelsB(app);
    EXPECT_EQ(app.Params.B.Get(c.field), c.stored);
  }
}

TEST_F(PanelBinding, LayoutAReadsTheSlopeTimes1024AndTheOffsetAsIs) {
  // 0.0009765625 is 1/1024, one raw step of the slope, so three and a half steps are stored as 3.
  // An offset of 4294967295 lies beyond the signed range and is stored by its 32 bits, as -1.
  const ReadBack cases[] = {
      {Ctl::CalibSlope, 2.5, UmSlope, 2560},
      {Ctl::CalibSlope, 0.0009765625 * 3.5, UmSlope, 3},
      {Ctl::CalibStart, 32767.0, UmOffset, 32767},
      {Ctl::CalibStart, 4294967295.0, UmOffset, -1},
  };
  for (const ReadBack& c : cases) {
    SCOPED_TRACE(c.value);
    ui.SetReal(c.ctl, c.value);
    ReadParameterPanelsA(app);
    EXPECT_EQ(app.Params.A.Get(c.field), c.stored);
  }
}

TEST_F(PanelBinding, LayoutCReadsTheIntegrationTimeInMillisecondsButNotTheTriggerThreshold) {
  AsIfIdentified(wire::Layout::C, 315);
  app.Params.C.Set(TriggerThreshold, 256);
  ui.SetReal(Ctl::Para2IntegrationTime, 1.5);
  // The control gets a value different from the stored 256, so the check below would notice if
  // reading took the threshold from the panel.
  ui.SetInt(Ctl::Para2TriggerThreshold, 99);
  ReadParameterPanelsC(app);
  EXPECT_EQ(app.Params.C.Get(IntegrationTime), 1500);
  EXPECT_EQ(app.Params.C.Get(TriggerThreshold), 256);
}

TEST_F(PanelBinding, ReadingTheLayoutBPanelsChangesOnlyTheLayoutBSet) {
  AsIfIdentified(wire::Layout::B);
  // These are copies, not references, so they keep the state before the read for the comparison
  // below.
  const wire::ParameterSet a = app.Params.A;
  const wire::ParameterSet c = app.Params.C;
  for (const Ctl ctl : {Ctl::Para1EvalMode, Ctl::Para2Power, Ctl::Para2TeachPx,
                        Ctl::Para1UpperTolPx, Ctl::Para2IntegrationTime, Ctl::CalibSlope}) {
    // The list includes controls that belong to fields of the other layouts. A read that reached
    // into the wrong set would leave a 3 there and break the comparison with the copies.
    ui.SetInt(ctl, 3);
  }
  ui.SetReal(Ctl::Para2TeachMm, 7.5);
  ReadParameterPanelsB(app);
  EXPECT_EQ(app.Params.A, a);
  EXPECT_EQ(app.Params.C, c);
  EXPECT_EQ(app.Params.B.Get(EvalMode), 3);
  EXPECT_EQ(app.Params.B.Get(UmTeach), 7500);
}

TEST_F(PanelBinding, ShowingASetPlacesTheEvaluationCursorsAndTheRangeOnTheLineGraph) {
  for (const wire::Layout layout : {wire::Layout::A, wire::Layout::B, wire::Layout::C}) {
    SCOPED_TRACE(LayoutName(layout));
    app.Profile.pixelCount = 2048;
    wire::ParameterSet& set = app.Params.SetOf(layout);
    set.Set(EvalBegin, 17);
    set.Set(EvalEnd, 2000);
    ui.DeletePlots(Graph::LineGraph);
    Show(app, layout);
    const auto& graph = ui.GraphOf(Graph::LineGraph);
    EXPECT_EQ(graph.xMin, 1.0);
    EXPECT_EQ(graph.xMax, 2048.0);
    EXPECT_EQ(graph.cursors[2].x, 17.0);
    EXPECT_EQ(graph.cursors[2].y, 0.75);
    EXPECT_EQ(graph.cursors[3].x, 2000.0);
    EXPECT_EQ(graph.cursors[3].y, 0.75);
    ASSERT_EQ(graph.rectangles.size(), 1u);
    const auto& r = graph.rectangles[0];
    EXPECT_EQ(r.x0, 0.0);
    EXPECT_EQ(r.y0, 0.0);
    EXPECT_EQ(r.x1, 2048.0);
    EXPECT_EQ(r.y1, 1.0);
    EXPECT_EQ(r.frame, 0xA0A0A0u);
    EXPECT_EQ(r.fill, 0xA0A0A0u);
  }
}

// The four fields are dimmed or released together. That holds for layout B too, although B does
// not fill the two pixel fields.
const Ctl kToleranceFields[] = {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para1UpperTolMm,
                                Ctl::Para1LowerTolMm};
const Ctl kAnalogGroup[] = {Ctl::MainAnalogGroup, Ctl::MainAnalog1, Ctl::MainAnalog2,
                            Ctl::MainAnalog3, Ctl::MainReset};

// The meaning of effect depends on the test that uses the row: dimmed in the hardware mode and
// power mode tests, visible in the analog output test.
struct ModeCase {
  wire::Layout layout;
  std::int32_t mode;
  bool effect;
};

TEST_F(PanelBinding, HardwareModes1And3DimTheFourToleranceFields) {
  // The controls keep their state from row to row, so a false row after a true one also proves
  // that the dimming is taken back. For layout A the modes run 3, 2, 1, 0 for this.
  const ModeCase cases[] = {
      {wire::Layout::A, 3, true},  {wire::Layout::A, 2, false}, {wire::Layout::A, 1, true},
      {wire::Layout::A, 0, false}, {wire::Layout::B, 1, true},  {wire::Layout::B, 3, true},
      {wire::Layout::B, 2, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout) + " " + std::to_string(c.mode));
    if (c.layout == wire::Layout::B) AsIfIdentified(wire::Layout::B);
    app.Params.SetOf(c.layout).Set(HardwareMode, c.mode);
    Show(app, c.layout);
    for (const Ctl ctl : kToleranceFields) EXPECT_EQ(ui.IsDimmed(ctl), c.effect);
  }
}

TEST_F(PanelBinding, LayoutCAlwaysUndimsTheToleranceFields) {
  AsIfIdentified(wire::Layout::C, 316);
  // The fields start out dimmed, so finding them undimmed afterwards has to be the work of
  // ShowParameterSetC.
  for (const Ctl ctl : kToleranceFields) ui.SetDimmed(ctl, true);
  ShowParameterSetC(app);
  for (const Ctl ctl : kToleranceFields) EXPECT_FALSE(ui.IsDimmed(ctl));
}

TEST_F(PanelBinding, PowerMode1DimsThePowerSlider) {
  const ModeCase cases[] = {
      {wire::Layout::A, 1, true},  {wire::Layout::A, 0, false}, {wire::Layout::A, 2, false},
      {wire::Layout::B, 1, true},  {wire::Layout::B, 2, false}, {wire::Layout::C, 1, true},
      {wire::Layout::C, 2, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout) + " " + std::to_string(c.mode));
    if (c.layout != wire::Layout::A) AsIfIdentified(c.layout);
    app.Params.SetOf(c.layout).Set(PowerMode, c.mode);
    Show(app, c.layout);
    EXPECT_EQ(ui.IsDimmed(Ctl::Para2Power), c.effect);
  }
}

struct IntegrationTimeCase {
  std::uint16_t subVersion;
  std::int32_t powerMode;
  bool dimmed;
};

TEST_F(PanelBinding, LayoutCDimsTheIntegrationTimeInPowerMode2OrBelowSubVersion316) {
  // Either condition is enough. Sub-version 315 dims the control even in power mode 0, and power
  // mode 2 dims it at 316 and 400 as well; only the rows with neither condition leave it usable.
  const IntegrationTimeCase cases[] = {
      {315, 0, true},  {315, 1, true}, {316, 0, false},
      {316, 1, false}, {316, 2, true}, {400, 2, true},
  };
  for (const IntegrationTimeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.subVersion) + " " + std::to_string(c.powerMode));
    AsIfIdentified(wire::Layout::C, c.subVersion);
    app.Params.C.Set(PowerMode, c.powerMode);
    ShowParameterSetC(app);
    EXPECT_EQ(ui.IsDimmed(Ctl::Para2IntegrationTime), c.dimmed);
  }
}

TEST_F(PanelBinding, AnalogOutMode0HidesTheAnalogGroup) {
  // Here false means hidden. A hidden row is followed by a visible one for each layout, so the
  // group must also come back.
  const ModeCase cases[] = {
      {wire::Layout::A, 0, false}, {wire::Layout::A, 2, true},  {wire::Layout::B, 0, false},
      {wire::Layout::B, 1, true},  {wire::Layout::C, 0, false}, {wire::Layout::C, 3, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout) + " " + std::to_string(c.mode));
    if (c.layout != wire::Layout::A) AsIfIdentified(c.layout);
    app.Params.SetOf(c.layout).Set(AnalogOutMode, c.mode);
    Show(app, c.layout);
    for (const Ctl ctl : kAnalogGroup) EXPECT_EQ(ui.IsVisible(ctl), c.effect);
  }
}

// Valid sets whose values would show a lost fraction, a sign or a swapped control.
wire::ParameterSet ValidSet(wire::Layout layout, int variant) {
  wire::ParameterSet set = wire::DefaultSet(layout);
  const std::int32_t v = variant;
  // The small variant offset gives the two passes different numbers, so a value left over from the
  // first pass cannot satisfy the second.
  set.Set(Power, 700 + v);
  set.Set(PowerMode, 2);
  set.Set(Polarity, 0);
  set.Set(EvalMode, 3);
  set.Set(EvalBegin, 11 + v);
  set.Set(EvalEnd, 3001 + v);
  set.Set(Average, 64);
  set.Set(TriggerMode, 2);
  set.Set(AnalogOutMode, 1);
  set.Set(AnalogZoomMode, 6);
  set.Set(VideoThreshold, 333 + v);
  set.Set(TriggerThreshold, 1001 + v);
  set.Set(Rs232Mode, 2);
  set.Set(Rs232Baudrate, 4);
  set.Set(CcdOpMode, 1);
  set.Set(HardwareMode, 2);
  set.Set(TeachValue, 1234 + v);
  set.Set(UpperTolerance, 77 + v);
  set.Set(LowerTolerance, 99 + v);
  set.Set(IntegrationTime, 1001 + 7 * v);
  // Slopes one raw step above a whole scale, 1025 and 3073, survive only if the shown value keeps
  // the full fraction: 1025 / 1024 is 1.0009765625.
  set.Set(UmSlope, variant == 0 ? 1025 : 3 * 1024 + 1);
  set.Set(UmOffset, variant == 0 ? -1 : 1001);
  set.Set(UmTeach, variant == 0 ? 1001 : -5);
  // 2000000 um is the largest upper tolerance that passes without correction, so this tests the
  // limit itself.
  set.Set(UmToleranceHigh, variant == 0 ? 2000000 : 1009);
  set.Set(UmToleranceLow, variant == 0 ? 123456789 : 1);
  set.Set(Para4, 0xBEEF);
  set.Set(Para14, 0xCAFE);
  return set;
}

// Every field the layout reads back from the panels, scrambled.
void Scramble(wire::ParameterSet& set, bool readsCalibrationFields) {
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(set.layout)) {
    // Fields with such a key are not taken from the panels, so Read could not restore them after
    // scrambling. Left alone, they show that Read does not disturb them.
    if (fieldSpec.key.starts_with("Para")) continue;
    // Layout C shows this field but does not read it back, so a scrambled value would stay.
    if (set.layout == wire::Layout::C && fieldSpec.field == TriggerThreshold) continue;
    if (!readsCalibrationFields && (fieldSpec.field == UmSlope || fieldSpec.field == UmOffset))
      continue;
    // 4242 does not occur in ValidSet, so a field that Read fails to restore stands out in the
    // comparison.
    set.Set(fieldSpec.field, 4242);
  }
}

TEST_F(PanelBinding, ShowingAndReadingBackKeepsEveryValue) {
  struct RoundTrip {
    wire::Layout layout;
    std::uint16_t subVersion;
  };
  const RoundTrip cases[] = {{wire::Layout::A, 0},
                             {wire::Layout::A, 317},
                             {wire::Layout::B, 318},
                             {wire::Layout::C, 315},
                             {wire::Layout::C, 316}};
  for (const RoundTrip& c : cases) {
    for (int variant = 0; variant < 2; ++variant) {
      SCOPED_TRACE(LayoutName(c.layout) + " " + std::to_string(c.subVersion) + " variant " +
                   std::to_string(variant));
      // Clears the identity left by the previous pass, so that the sub-version set next is not
      // mixed with an earlier sensor's data.
      app.Sensor = {};
      app.Sensor.HardwareSubVersion = c.subVersion;
      if (c.layout == wire::Layout::C) AsIfIdentified(wire::Layout::C, c.subVersion);
      wire::ParameterSet& set = app.Params.SetOf(c.layout);
      set = ValidSet(c.layout, variant);
      Show(app, c.layout);
      // The copy is taken after Show and compared with the original set at once. That separates
      // the two halves: a difference here comes from showing, one after Read comes from reading.
      const wire::ParameterSet shown = set;
      EXPECT_EQ(shown, ValidSet(c.layout, variant));  // nothing needed correcting
      // Slope and offset may be scrambled only where the panels give them back: in layout A, and
      // in C below sub-version 316. Elsewhere those two controls show other data and the set keeps
      // its own.
      Scramble(set,
               c.layout == wire::Layout::A || (c.layout == wire::Layout::C && c.subVersion < 316));
      Read(app, c.layout);
      EXPECT_EQ(set, shown);
    }
  }
}

struct Chosen {
  std::uint16_t modelCode;
  std::uint16_t subVersion;
  wire::HardwareType type;
  wire::Layout layout;
};

TEST_F(PanelBinding, ShowAndReadChooseTheLayoutByThePresentationRule) {
  const Chosen cases[] = {
      {37, 0, wire::HardwareType::None, wire::Layout::A},
      {1000, 317, wire::HardwareType::Edge, wire::Layout::A},
      {1000, 318, wire::HardwareType::Angled, wire::Layout::B},
      {20020, 400, wire::HardwareType::KxLine, wire::Layout::C},
      {20020, 315, wire::HardwareType::KxLine, wire::Layout::C},
  };
  for (const Chosen& c : cases) {
    SCOPED_TRACE(std::to_string(c.modelCode) + " " + std::to_string(c.subVersion));
    app.Sensor.ModelCode = c.modelCode;
    app.Sensor.HardwareSubVersion = c.subVersion;
    test::Reprofile(app, c.type);
    for (const wire::Layout layout : {wire::Layout::A, wire::Layout::B, wire::Layout::C}) {
      app.Params.SetOf(layout).Set(EvalMode, 7);
    }
    ShowParameterSet(app);
    for (const wire::Layout layout : {wire::Layout::A, wire::Layout::B, wire::Layout::C}) {
      EXPECT_EQ(app.Params.SetOf(layout).Get(EvalMode), layout == c.layout ? 4 : 7);
    }
    ui.SetInt(Ctl::Para1EvalMode, 2);
    ReadParameterPanels(app);
    for (const wire::Layout layout : {wire::Layout::A, wire::Layout::B, wire::Layout::C}) {
      EXPECT_EQ(app.Params.SetOf(layout).Get(EvalMode), layout == c.layout ? 2 : 7);
    }
  }
}

}  // namespace
}  // namespace kvor::params
