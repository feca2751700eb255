/*
 * Drives the controls of the parameter panels and checks what an event changes: help boxes, dimmed
 * and hidden controls, threshold lines, graphs, and millimetre entries turned into pixels or
 * micrometres. Most tests put a value into a control, call its CC_ handler with an event and read
 * the outcome from ui or app.Live; the help tests click or dispatch instead. A handler answers to
 * one kind of event, Commit or ValueChanged, and separate tests feed it others to show that
 * nothing moves. The conversions take their scale from the set of the identified layout, so
 * layout, slope and offset have to be in place before the event.
 */
#include "params/parameter_controls.h"

#include "params/teach.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/context_help.h"
#include "params/panel_binding.h"
#include "program/dispatch.h"
#include "support/rig.h"

namespace kvor::params {
namespace {

using enum wire::Field;
using gui::Ctl;
using gui::Event;
using gui::Graph;
using wire::HardwareType;

class ParameterControls : public test::LinkFixture {
 protected:
  // Both help boxes start hidden because a right click toggles them, and OtherEventsShowNoHelp
  // relies on neither being visible at the start.
  ParameterControls() : LinkFixture(test::Start::Bare) {
    ui.SetVisible(Ctl::MainHelp1, false);
    ui.SetVisible(Ctl::MainHelp2, false);
  }

  // Writes the bounds straight into the control's state, so the expected help positions can be
  // worked out from known numbers.
  void Place(Ctl ctl, gui::Rect bounds) { ui.State(ctl).bounds = bounds; }
};

// left follows from the anchor's edges: 200 is the right edge 180 plus a gap of 20, 370 is 180
// plus 190, and for the teach millimetre field 350 is the left edge 100 plus 250. top is 200 - 10
// = 190 throughout.
struct HelpCase {
  Ctl clicked;
  Ctl anchor;  // the control the help is of and placed beside
  Ctl box;
  int left;  // of the box, for an anchor at (100, 200) that is 80 wide
  int top;
};

// Help beside the anchor: its right edge (180) plus the gap, or its left edge plus the offset
// for the teach controls; always 10 above the anchor's top. The millimetre fields show their
// pixel fields' help.
const HelpCase kHelpCases[] = {
    {Ctl::Para1EvalMode, Ctl::Para1EvalMode, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1HardwareMode, Ctl::Para1HardwareMode, Ctl::MainHelp1, 200, 190},
    {Ctl::Para2TriggerMode, Ctl::Para2TriggerMode, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1Polarity, Ctl::Para1Polarity, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1Average, Ctl::Para1Average, Ctl::MainHelp2, 200, 190},
    {Ctl::Para1AnalogMode, Ctl::Para1AnalogMode, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1ZoomMode, Ctl::Para1ZoomMode, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx, Ctl::MainHelp1, 200, 190},
    {Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx, Ctl::MainHelp1, 200, 190},
    {Ctl::Para2Power, Ctl::Para2Power, Ctl::MainHelp1, 370, 190},
    {Ctl::Para2IntegrationTime, Ctl::Para2IntegrationTime, Ctl::MainHelp1, 230, 190},
    {Ctl::Para2VideoThreshold, Ctl::Para2VideoThreshold, Ctl::MainHelp1, 230, 190},
    {Ctl::Para2TriggerThreshold, Ctl::Para2TriggerThreshold, Ctl::MainHelp1, 210, 190},
    {Ctl::Para2PowerMode, Ctl::Para2PowerMode, Ctl::MainHelp1, 205, 190},
    {Ctl::CalibOpMode, Ctl::CalibOpMode, Ctl::MainHelp1, 340, 190},
    {Ctl::Para2Teach, Ctl::Para2Teach, Ctl::MainHelp1, 190, 190},
    {Ctl::Para2TeachMm, Ctl::Para2TeachPx, Ctl::MainHelp1, 350, 190},
};

TEST_F(ParameterControls, RightClickShowsTheControlsHelpBesideItsAnchor) {
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(gui::InfoOf(c.clicked).name);
    // Nearly all cases share one box and the previous case left it visible, so without this the
    // click would hide it.
    ui.SetVisible(c.box, false);
    // The anchor is placed, not the clicked control: for a millimetre field the two differ, and
    // the box has to follow the pixel field.
    Place(c.anchor, {100, 200, 80, 20});
    ui.RightClick(c.clicked);
    EXPECT_TRUE(ui.IsVisible(c.box));
    EXPECT_EQ(ui.GetText(c.box), gui::HelpOf(c.anchor)->text);
    EXPECT_EQ(ui.Bounds(c.box).left, c.left);
    EXPECT_EQ(ui.Bounds(c.box).top, c.top);
  }
}

TEST_F(ParameterControls, RightClickingTwiceShowsAndThenHidesTheHelp) {
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(gui::InfoOf(c.clicked).name);
    ui.SetVisible(c.box, false);
    ui.RightClick(c.clicked);
    EXPECT_TRUE(ui.IsVisible(c.box));
    // The second click goes to the same control with its help still showing, which is what makes
    // it hide the box.
    ui.RightClick(c.clicked);
    EXPECT_FALSE(ui.IsVisible(c.box));
  }
}

TEST_F(ParameterControls, OtherEventsShowNoHelp) {
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(gui::InfoOf(c.clicked).name);
    for (const Event event : {Event::LeftClick, Event::RightDoubleClick, Event::KeyPress}) {
      // Goes through the program's dispatch rather than a handler, so whatever is registered for
      // the control gets the event.
      program::Dispatch(app, c.clicked, event);
    }
    // Both boxes are checked, not just the one of the case, so help appearing in the wrong box
    // would fail too.
    EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp1));
    EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp2));
  }
}

TEST_F(ParameterControls, TriggerThresholdHelpAppearsBesideTheTriggerThresholdField) {
  Place(Ctl::Para2TriggerThreshold, {300, 400, 60, 20});
  ui.RightClick(Ctl::Para2TriggerThreshold);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1));
  // The field's right edge is 360 and the gap for this control is 30, giving 390; the top is 400 -
  // 10, which also comes to 390.
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).left, 300 + 60 + 30);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).top, 390);
  EXPECT_EQ(ui.GetText(Ctl::MainHelp1).substr(0, 6), "V-THD:");
  EXPECT_NE(ui.GetText(Ctl::MainHelp1).find("trigger-threshold"), std::string::npos);
}

// Pixel and millimetre fields show the same two tolerances, so a hardware mode has to dim or
// release them together.
const Ctl kToleranceFields[] = {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para1UpperTolMm,
                                Ctl::Para1LowerTolMm};
const Ctl kAnalogGroup[] = {Ctl::MainAnalogGroup, Ctl::MainAnalog1, Ctl::MainAnalog2,
                            Ctl::MainAnalog3, Ctl::MainReset};

// effect is the expected state after the mode is committed: dimmed in the hardware mode test,
// visible in the analog mode test.
struct ModeCase {
  int mode;
  bool effect;
};

TEST_F(ParameterControls, SelectingHardwareMode1Or3DimsTheFourToleranceFields) {
  // Dimming and non-dimming modes alternate, so each step has to change the fields and a handler
  // that only ever dims would fail.
  const ModeCase cases[] = {{1, true}, {0, false}, {3, true}, {2, false}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    ui.SetInt(Ctl::Para1HardwareMode, c.mode);
    CC_DROPhardware(app, Event::Commit);
    for (const Ctl ctl : kToleranceFields) EXPECT_EQ(ui.IsDimmed(ctl), c.effect);
  }
}

TEST_F(ParameterControls, SelectingAnalogOutMode0HidesTheAnalogGroup) {
  // Mode 0 comes back after mode 1 to show that the group can be hidden again once shown; modes 2
  // and 3 then bring it back and keep it.
  const ModeCase cases[] = {{0, false}, {1, true}, {0, false}, {2, true}, {3, true}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    ui.SetInt(Ctl::Para1AnalogMode, c.mode);
    CC_DROPanaMode(app, Event::Commit);
    for (const Ctl ctl : kAnalogGroup) EXPECT_EQ(ui.IsVisible(ctl), c.effect);
  }
}

TEST_F(ParameterControls, SelectingAPowerModeDimsThePowerSliderOrTheIntegrationTime) {
  struct PowerCase {
    int mode;
    bool powerDimmed;
    bool integrationTimeDimmed;
  };
  // Going from mode 1 to 2 has to release the power slider while dimming the integration time, and
  // mode 0 has to release both.
  const PowerCase cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.mode);
    ui.SetInt(Ctl::Para2PowerMode, c.mode);
    CC_DROPpowermode(app, Event::Commit);
    EXPECT_EQ(ui.IsDimmed(Ctl::Para2Power), c.powerDimmed);
    EXPECT_EQ(ui.IsDimmed(Ctl::Para2IntegrationTime), c.integrationTimeDimmed);
  }
}

TEST_F(ParameterControls, ModeDropDownsActOnCommitOnly) {
  // These modes would dim or hide something if a handler acted, so controls left as they were
  // prove that the event was ignored.
  ui.SetInt(Ctl::Para1HardwareMode, 1);
  ui.SetInt(Ctl::Para1AnalogMode, 0);
  ui.SetInt(Ctl::Para2PowerMode, 1);
  for (const Event event : {Event::ValueChanged, Event::LeftClick, Event::RightClick}) {
    CC_DROPhardware(app, event);
    CC_DROPanaMode(app, event);
    CC_DROPpowermode(app, event);
  }
  for (const Ctl ctl : kToleranceFields) EXPECT_FALSE(ui.IsDimmed(ctl));
  for (const Ctl ctl : kAnalogGroup) EXPECT_TRUE(ui.IsVisible(ctl));
  EXPECT_FALSE(ui.IsDimmed(Ctl::Para2Power));
}

TEST_F(ParameterControls, MovingTheVideoThresholdSliderRedrawsTheGreenLineOnTheVideoGraph) {
  app.Profile.videoMax = 1024;
  for (int i = 0; i < 256; ++i) {
    // Distinct values per index make the plotted points checkable: index 10 has to appear as y = 3
    // x 10 = 30 at x = 4 x 10 = 40.
    app.Live.VideoLine[i] = static_cast<std::uint16_t>(3 * i);
    app.Live.VideoXPositions[i] = 4.0 * i;
  }
  ui.SetInt(Ctl::Para2VideoThreshold, 50);
  CC_SLIDEVideoThreshold(app, Event::ValueChanged);

  // 50 percent of 1024 is 512; first and last element are checked because the line spans all 256
  // samples.
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 512);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[255], 512);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainRollGraph));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainTriggerGraph));
  EXPECT_TRUE(ui.IsVisible(Ctl::MainVideoGraph));
  const auto& graph = ui.GraphOf(Graph::VideoGraph);
  // ASSERT rather than EXPECT, since the lines below index into plots and would read past its end
  // if one were absent.
  ASSERT_EQ(graph.plots.size(), 2u);
  EXPECT_EQ(graph.plots[0].y[10], 30.0);
  EXPECT_EQ(graph.plots[0].x[10], 40.0);
  EXPECT_EQ(graph.plots[1].color, gui::kDarkGreen);
  EXPECT_EQ(graph.plots[1].y[0], 512.0);
  EXPECT_EQ(graph.plots[1].y[255], 512.0);
}

TEST_F(ParameterControls, ChangingTheTriggerThresholdRedrawsTheTriggerGraph) {
  for (int i = 0; i < 256; ++i) app.Live.SampleIndexAxis[i] = i;
  app.Params.A.Set(TeachValue, 100);
  // Draws the lines from set A first, because the threshold edit moves only its own line; the
  // teach line at 100 checked below comes from here.
  ShowParameterSetA(app);
  ui.SetInt(Ctl::Para2TriggerThreshold, 300);
  CC_NUMTriggThreshold(app, Event::ValueChanged);

  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 300);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[255], 300);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainRollGraph));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainVideoGraph));
  EXPECT_TRUE(ui.IsVisible(Ctl::MainTriggerGraph));
  const auto& graph = ui.GraphOf(Graph::TriggerGraph);
  ASSERT_EQ(graph.plots.size(), 5u);
  // The threshold is plotted second and the teach line fifth, so a changed drawing order fails
  // here as well as a wrong value.
  EXPECT_EQ(graph.plots[1].y[17], 300.0);
  EXPECT_EQ(graph.plots[1].x[17], 17.0);
  EXPECT_EQ(graph.plots[4].y[17], 100.0);
}

TEST_F(ParameterControls, ThresholdControlsActOnValueChangedOnly) {
  ui.SetInt(Ctl::Para2VideoThreshold, 50);
  ui.SetInt(Ctl::Para2TriggerThreshold, 300);
  for (const Event event : {Event::Commit, Event::LeftClick, Event::KeyPress}) {
    CC_SLIDEVideoThreshold(app, event);
    CC_NUMTriggThreshold(app, event);
  }
  // The lines are still at their initial zero and neither graph has been drawn, although both
  // controls hold values that would move them.
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 0);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 0);
  EXPECT_EQ(ui.GraphOf(Graph::VideoGraph).draws, 0);
  EXPECT_EQ(ui.GraphOf(Graph::TriggerGraph).draws, 0);
}

// A typed teach value moves the teach and bound lines before the set takes it; a threshold
// edit after it moves its own line and leaves the others as they were drawn.
TEST_F(ParameterControls, ThresholdEditsKeepTheTeachLineTheOperatorTyped) {
  app.Profile.videoMax = 1024;
  ShowParameterSetA(app);
  app.Live.UmOffset = 32767;
  // 33.5 mm is 33500 um; less the offset 32767 at 1 um per pixel that is 733, and the tolerances
  // of 100 put the bounds at 833 and 633.
  ui.SetReal(Ctl::Para2TeachMm, 33.5);
  CC_NEDITTeach(app, Event::Commit);
  ui.SetInt(Ctl::Para2TriggerThreshold, 300);
  CC_NUMTriggThreshold(app, Event::ValueChanged);
  ui.SetInt(Ctl::Para2VideoThreshold, 50);
  CC_SLIDEVideoThreshold(app, Event::ValueChanged);
  EXPECT_EQ(app.Live.Lines.TeachLine[0], 733);
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[0], 833);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[0], 633);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 300);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 512);
  // The set still holds 512, so a threshold edit that redrew every line from the set would have
  // put the teach line back to 512.
  EXPECT_EQ(app.Params.A.Get(TeachValue), 512);
}

struct TeachCase {
  const char* name;
  std::int32_t slope;  // um-Slope of the scale's set
  double offset;       // App::UmOffset
  std::uint16_t pixelCount;
  double mm;
  int pixels;
};

TEST_F(ParameterControls, TeachMillimetresBecomePixelsWithTheLayoutAScale) {
  // The pixel is (mm x 1000 - offset) / (slope / 1024), rounded to nearest with halves up: 0.005
  // mm at slope 2048 is 5 / 2 = 2.5 and gives 3. Results at or below the offset become 1. A result
  // equal to the pixel count is kept, but one above it becomes the count less one, so 5000 of 4096
  // gives 4095.
  const TeachCase cases[] = {
      {"33.5 mm at 1 um/pixel above 32767", 1024, 32767, 4096, 33.5, 733},
      {"5000 pixels beyond 4096", 1024, 0, 4096, 5.0, 4095},
      {"exactly the pixel count", 1024, 0, 4096, 4.096, 4096},
      {"below the offset", 1024, 32767, 4096, 1.0, 1},
      {"at the offset", 1024, 32767, 4096, 32.767, 1},
      {"negative entry", 1024, 0, 4096, -3.0, 1},
      {"2.5 pixels round up", 2048, 0, 4096, 0.005, 3},
      {"2.4 pixels round down", 2048, 0, 4096, 0.0048, 2},
      {"1.5 pixels round up", 2048, 0, 4096, 0.003, 2},
      {"zero slope counts as 1/1024 um", 0, 0, 4096, 0.001, 1024},
      {"2048 pixels", 1024, 0, 2048, 2.049, 2047},
  };
  for (const TeachCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Slope, offset and pixel count are all set anew for each case, so no case depends on the one
    // before it.
    app.Params.A.Set(UmSlope, c.slope);
    app.Live.UmOffset = c.offset;
    app.Profile.pixelCount = c.pixelCount;
    ui.SetReal(Ctl::Para2TeachMm, c.mm);
    CC_NEDITTeach(app, Event::Commit);
    EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), c.pixels);
    EXPECT_EQ(app.Live.Lines.TeachLine[0], c.pixels);
  }
}

TEST_F(ParameterControls, TeachMillimetresOfAKxSensorUseTheLayoutCScale) {
  AsIfIdentified(wire::Layout::C);
  // The two slopes differ to show which set is used: 4000 um at 4 um per pixel gives 1000, while
  // set A's scale would give 4000.
  app.Params.A.Set(UmSlope, 1024);
  app.Params.C.Set(UmSlope, 4096);
  app.Live.UmOffset = 0;
  ui.SetReal(Ctl::Para2TeachMm, 4.0);
  CC_NEDITTeach(app, Event::Commit);
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 1000);
}

TEST_F(ParameterControls, TeachMillimetresMoveTheBoundLinesWithTheSetsTolerances) {
  struct BoundsCase {
    bool kx;
    double mm;
    std::int32_t teach, upper, lower;
  };
  // With the offset 32767, 32.8 mm is pixel 33 and 33 - 50 stops at 0; 36.8 mm is pixel 4033 and
  // 4033 + 100 stops at 4096. The last case uses set C's tolerances, 733 + 10 and 733 - 20.
  const BoundsCase cases[] = {
      {false, 33.5, 733, 833, 683},
      {false, 32.8, 33, 133, 0},
      {false, 36.8, 4033, 4096, 3983},
      {true, 33.5, 733, 743, 713},
  };
  app.Live.UmOffset = 32767;
  app.Params.A.Set(UpperTolerance, 100);
  app.Params.A.Set(LowerTolerance, 50);
  app.Params.C.Set(UpperTolerance, 10);
  app.Params.C.Set(LowerTolerance, 20);
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.mm);
    // Nothing switches back to layout A afterwards, so the case with kx set has to stay last.
    if (c.kx) AsIfIdentified(wire::Layout::C);
    ui.SetReal(Ctl::Para2TeachMm, c.mm);
    CC_NEDITTeach(app, Event::Commit);
    EXPECT_EQ(app.Live.Lines.TeachLine[9], c.teach);
    EXPECT_EQ(app.Live.Lines.UpperBoundLine[9], c.upper);
    EXPECT_EQ(app.Live.Lines.LowerBoundLine[9], c.lower);
  }
  // The set itself waits for the next panel read.
  EXPECT_EQ(app.Params.A.Get(TeachValue), 512);
}

TEST_F(ParameterControls, LayoutBTeachMillimetresMoveTheMicrometreBounds) {
  struct UmCase {
    double mm;
    std::int32_t low, high;
    std::int32_t teach, lower, upper;
  };
  // Layout B keeps the entry in micrometres without slope or offset: 1.2345 mm gives 1234, with
  // bounds 1234 - 100 = 1134 and 1234 + 200 = 1434. A negative entry counts as 0.
  const UmCase cases[] = {
      {-1.0, 500, 700, 0, 0, 700},  // the lower bound is never negative
      {1.2345, 100, 200, 1234, 1134, 1434},
      {1.001, 0, 0, 1001, 1001, 1001},
      {2.0, -1, 0, 2000, 2001, 2000},  // 2000 - 4294967295 wraps to 2001
  };
  AsIfIdentified(wire::Layout::B);
  app.Profile.videoMax = 256;
  app.Params.B.Set(VideoThreshold, 50);
  app.Params.B.Set(TriggerThreshold, 77);
  // 555 is a marker: layout B has no pixel conversion, so the field must still hold it after all
  // the commits.
  ui.SetInt(Ctl::Para2TeachPx, 555);
  for (const UmCase& c : cases) {
    SCOPED_TRACE(c.mm);
    app.Params.B.Set(UmToleranceLow, c.low);
    app.Params.B.Set(UmToleranceHigh, c.high);
    ui.SetReal(Ctl::Para2TeachMm, c.mm);
    CC_NEDITTeach(app, Event::Commit);
    EXPECT_EQ(app.Live.Lines.TeachLine[0], c.teach);
    EXPECT_EQ(app.Live.Lines.LowerBoundLine[0], c.lower);
    EXPECT_EQ(app.Live.Lines.UpperBoundLine[0], c.upper);
    // No set was shown beforehand, so 50 percent of 256 and the 77 can only have been drawn from
    // set B by the commit itself.
    EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 128);
    EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 77);
  }
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 555);
  EXPECT_EQ(app.Params.B.Get(UmTeach), 0);
}

TEST_F(ParameterControls, TeachMillimetresConvertOnCommitOnly) {
  ui.SetReal(Ctl::Para2TeachMm, 33.5);
  // 9 is a marker that has to survive the events that do not convert.
  ui.SetInt(Ctl::Para2TeachPx, 9);
  for (const Event event : {Event::ValueChanged, Event::LeftClick, Event::KeyPress}) {
    CC_NEDITTeach(app, event);
  }
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 9);
}

struct ToleranceCase {
  std::int32_t slope;
  bool kx;
  double mm;
  int pixels;
};

TEST_F(ParameterControls, ToleranceMillimetresBecomePixelsOfTheSameTolerance) {
  // Tolerances are lengths, so only the scale counts: 0.1 mm at slope 2048 is 100 / 2 = 50.
  // Rounding is to nearest, so 0.003 mm (1.5) gives 2 and 0.0029 mm (1.45) gives 1. Unlike a teach
  // value, zero stays 0.
  const ToleranceCase cases[] = {
      {2048, false, 0.1, 50},   {1024, false, 0.1, 100}, {2048, false, 0.003, 2},
      {2048, false, 0.0029, 1}, {3072, false, 1.0, 333}, {1024, false, 0.0, 0},
      {4096, true, 0.1, 25},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.slope) + " " + std::to_string(c.mm));
    if (c.kx) {
      // The layout stays C from here on, so a case for set A must not follow this one.
      AsIfIdentified(wire::Layout::C);
      app.Params.C.Set(UmSlope, c.slope);
    } else {
      app.Params.A.Set(UmSlope, c.slope);
    }
    ui.SetReal(Ctl::Para1UpperTolMm, c.mm);
    // Twice the upper value, so a handler that read the other tolerance's field would give a
    // different pixel count.
    ui.SetReal(Ctl::Para1LowerTolMm, c.mm * 2);
    CC_NEDITToleranceUP(app, Event::ValueChanged);
    EXPECT_EQ(ui.GetInt(Ctl::Para1UpperTolPx), c.pixels);
    // No conversion here gives -1, so the value read next must have been written by
    // CC_NEDITToleranceLO, even in the case where the result is 0.
    ui.SetInt(Ctl::Para1LowerTolPx, -1);
    CC_NEDITToleranceLO(app, Event::ValueChanged);
    EXPECT_EQ(ui.GetInt(Ctl::Para1LowerTolPx), TolerancePixelsOfMm(c.mm * 2, c.slope / 1024.0));
  }
}

TEST_F(ParameterControls, ToleranceMillimetresConvertOnValueChangedOnly) {
  ui.SetReal(Ctl::Para1UpperTolMm, 0.1);
  ui.SetReal(Ctl::Para1LowerTolMm, 0.1);
  ui.SetInt(Ctl::Para1UpperTolPx, 9);
  ui.SetInt(Ctl::Para1LowerTolPx, 9);
  for (const Event event : {Event::Commit, Event::LeftClick, Event::KeyPress}) {
    CC_NEDITToleranceUP(app, event);
    CC_NEDITToleranceLO(app, event);
  }
  EXPECT_EQ(ui.GetInt(Ctl::Para1UpperTolPx), 9);
  EXPECT_EQ(ui.GetInt(Ctl::Para1LowerTolPx), 9);
  // Neither handler may touch the lines on these events, so they still equal freshly built ones.
  EXPECT_EQ(app.Live.Lines, wire::ThresholdLines{});
}

}  // namespace
}  // namespace kvor::params
