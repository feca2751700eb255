// The display pairs on the main panel: what RollGraphX and ShowMeasurementX show for a decoded
// frame and the active set.
#include "live/measurement_display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/rig.h"

namespace kvor::live {
namespace {

using gui::Ctl;
using gui::Graph;
using wire::Field;

class MeasurementDisplay : public test::LinkFixture {
 protected:
  void SetUp() override {
    app.Profile.pixelCount = 1024;
    test::Reprofile(app, wire::HardwareType::Edge);
    app.Live.EvalPixelMin = 1;
    app.Live.EvalPixelMax = 1024;
    wire::ParameterSet& a = app.Params.A;
    a.Set(Field::TeachValue, 512);
    a.Set(Field::UpperTolerance, 100);
    a.Set(Field::LowerTolerance, 100);
    a.Set(Field::HardwareMode, 0);
    a.Set(Field::AnalogOutMode, 0);
    a.Set(Field::UmSlope, 1024);
    a.Set(Field::EvalBegin, 10);
    a.Set(Field::EvalEnd, 1000);
    a.Set(Field::EvalMode, 0);
    a.Set(Field::PowerMode, 0);
  }
  void Frame(std::uint16_t measured) {
    wire::MeasurementRecord& m = app.Live.Measurement;
    m.LeftEdge = m.RightEdge = m.MeasuredValue = measured;
    m.MeasuredValueUm = measured * 10;
    m.EdgeCount = 1;
    RollGraphA(app);
    ShowMeasurementA(app);
  }
  const std::vector<double>& Strip() { return ui.GraphOf(Graph::RollGraph).strip; }
};

TEST_F(MeasurementDisplay, ValuesColoursAndTheNewestRollSample) {
  Frame(620);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 620);
  EXPECT_EQ(ui.GetInt(Ctl::MainLeftEdge), 620);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainMeasuredMm), 6.2);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredValue).textColor, gui::kRed);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kRed);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 0.1);
  ASSERT_EQ(Strip().size(), 600u);
  const std::vector<double> newest(Strip().end() - 6, Strip().end());
  EXPECT_EQ(newest, (std::vector<double>{612, 412, 512, 620, 620, 620}));
  const auto& roll = ui.GraphOf(Graph::RollGraph);
  EXPECT_EQ(roll.stripTraces, 6);
  EXPECT_EQ(roll.stripPointsPerScreen, 101);
  EXPECT_EQ(roll.traceColors, (std::vector<gui::Rgb>{gui::kDarkGreen, gui::kDarkGreen, gui::kBlack,
                                                     gui::kRed, gui::kRed, gui::kRed}));
  Frame(612);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredValue).textColor, gui::kDarkGreen);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kDarkGreen);
}

TEST_F(MeasurementDisplay, TheZoomToggleIsReadOnEveryFrame) {
  Frame(612);
  EXPECT_DOUBLE_EQ(ui.GraphOf(Graph::RollGraph).yMin, 0.0);
  EXPECT_DOUBLE_EQ(ui.GraphOf(Graph::RollGraph).yMax, 1024.0);
  ui.SetInt(Ctl::MainZoom, 1);
  Frame(612);
  EXPECT_DOUBLE_EQ(ui.GraphOf(Graph::RollGraph).yMin, 312.0);
  EXPECT_DOUBLE_EQ(ui.GraphOf(Graph::RollGraph).yMax, 712.0);
}

TEST_F(MeasurementDisplay, AHundredFramesPushEveryEarlierSampleOut) {
  app.Roll.RollHistory.fill(7.0);
  for (int i = 0; i < 99; ++i) Frame(500);
  EXPECT_EQ(std::count(Strip().begin(), Strip().end(), 7.0), 6);
  Frame(500);
  EXPECT_EQ(std::count(Strip().begin(), Strip().end(), 7.0), 0);
}

TEST_F(MeasurementDisplay, LineGraphShowsCursorsShadowAndTheOutputsTheirLights) {
  app.Live.Measurement.EdgeSideValue1 = 10;
  app.Live.Measurement.EdgeSideValue2 = 200;
  app.Live.Measurement.OutputState = 3;
  Frame(300);
  auto& line = ui.GraphOf(Graph::LineGraph);
  EXPECT_DOUBLE_EQ(line.cursors[1].x, 300);
  EXPECT_DOUBLE_EQ(line.cursors[2].x, 10);
  EXPECT_DOUBLE_EQ(line.cursors[3].x, 1000);
  EXPECT_DOUBLE_EQ(line.xMin, 1);
  EXPECT_DOUBLE_EQ(line.xMax, 1024);
  ASSERT_EQ(line.rectangles.size(), 1u) << "the previous frame's shadow is deleted";
  EXPECT_DOUBLE_EQ(line.rectangles[0].x0, 300);
  EXPECT_DOUBLE_EQ(line.rectangles[0].x1, 1024);
  EXPECT_EQ(line.rectangles[0].fill, gui::kRed);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut0), 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut1), 1);
  app.Live.Measurement.OutputState = 4;
  Frame(300);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut0), 0);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut1), 0);
  EXPECT_EQ(ui.GraphOf(Graph::LineGraph).rectangles.size(), 1u);
}

TEST_F(MeasurementDisplay, AnalogDisplaysAndReadBackFollowTheSetsModes) {
  app.Params.A.Set(Field::AnalogOutMode, 3);
  app.Params.A.Set(Field::PowerMode, 1);
  app.Live.Measurement.MaximumValue = 700;
  app.Live.Measurement.MinimumValue = 300;
  app.Live.Measurement.ActualPower = 432;
  Frame(500);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainAnalog1), 400);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainAnalog2), 700);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainAnalog3), 300);
  EXPECT_EQ(ui.State(Ctl::MainAnalog1).decimals, 0);
  EXPECT_EQ(ui.GetInt(Ctl::Para2Power), 432);
}

TEST_F(MeasurementDisplay, LayoutBDrawsMillimetresOverTheCalibratedRange) {
  app.Sensor.HardwareSubVersion = 318;
  app.Roll.RollRangeStartUm = 20000;
  app.Roll.RollRangeSpanUm = 30000;
  wire::ParameterSet& b = app.Params.B;
  b.Set(Field::UmTeach, 30000);
  b.Set(Field::UmToleranceHigh, 2000);
  b.Set(Field::UmToleranceLow, 1000);
  b.Set(Field::HardwareMode, 0);
  b.Set(Field::AnalogOutMode, 0);
  app.Live.Measurement.MeasuredValueUm = 33000;
  app.Live.Measurement.MaximumValueUm = 34000;
  RollGraphB(app);
  ShowMeasurementB(app);
  const auto& mm = ui.GraphOf(Graph::RollGraphMm);
  EXPECT_DOUBLE_EQ(mm.yMin, 20);
  EXPECT_DOUBLE_EQ(mm.yMax, 51);
  const std::vector<double> newest(mm.strip.end() - 6, mm.strip.end());
  EXPECT_EQ(newest, (std::vector<double>{32.0, 29.0, 30.0, 33.0, 33.0, 33.0}));
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kRed);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 2.0);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainAnalog2), 34.0);
  EXPECT_EQ(ui.State(Ctl::MainAnalog2).decimals, 1);
  EXPECT_EQ(app.Live.Measurement.UpperBoundUm, 32000);
  EXPECT_FALSE(ui.IsDimmed(Ctl::Para1UpperTolMm));
  b.Set(Field::HardwareMode, 1);  // the potentiometer's tolerance: the typed ones are dimmed
  RollGraphB(app);
  EXPECT_TRUE(ui.IsDimmed(Ctl::Para1UpperTolMm));
}

// No measuring range known (span 0): the band is the set's, the axis follows band and value; the
// potentiometer's tolerance, a share of the span, leaves nothing to judge by.
TEST_F(MeasurementDisplay, LayoutBWithoutAMeasuringRangeColoursOnlyByAKnownBand) {
  app.Sensor.HardwareSubVersion = 318;
  wire::ParameterSet& b = app.Params.B;
  b.Set(Field::UmTeach, 30000);
  b.Set(Field::UmToleranceHigh, 2000);
  b.Set(Field::UmToleranceLow, 1000);
  b.Set(Field::HardwareMode, 0);
  app.Live.Measurement.MeasuredValueUm = 31000;
  RollGraphB(app);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), 2.0);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainLowerTolMm), 1.0);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kDarkGreen);
  EXPECT_EQ(app.Live.Measurement.UpperBoundUm, 32000);
  const auto& mm = ui.GraphOf(Graph::RollGraphMm);
  EXPECT_DOUBLE_EQ(mm.yMin, 28);
  EXPECT_DOUBLE_EQ(mm.yMax, 34);

  b.Set(Field::HardwareMode, 3);
  app.Live.Measurement.HardwareTolerance = 100;
  RollGraphB(app);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kBlack);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredValue).textColor, gui::kBlack);
}

}  // namespace
}  // namespace kvor::live
