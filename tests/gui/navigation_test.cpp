/*
 * Checks how the main tabs and the context help answer user input, by acting on the fixture's ui
 * and reading back what it then shows. Clicks and key presses made through ui bring the toolkit's
 * own change of the control with them, whereas program::Dispatch delivers the event alone. A right
 * click that finds its help box visible hides it, so the tests that look for a text or a position
 * hide the box first. The last test walks kControls against the kShownHelp table, whose
 * coordinates follow from the bounds PlaceOf gives.
 */
#include "gui/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "gui/context_help.h"
#include "program/dispatch.h"
#include "support/rig.h"

namespace kvor::gui {
namespace {

// LinkFixture supplies ui and app. Each test gets a fixture object of its own, so pressed tabs and
// visible boxes do not carry over from one test to the next.
class Navigation : public test::LinkFixture {
 protected:
  void Click(Ctl ctl) { ui.Click(ctl); }
  void RightClick(Ctl ctl) { ui.RightClick(ctl); }
  // Adds up the tab buttons' values, 1 for pressed and 0 for released. A sum of 1 means one tab is
  // pressed but not which, so callers check that tab as well. A new main tab must join this list
  // or it goes uncounted.
  int PressedTabs() const {
    int pressed = 0;
    for (Ctl c : {Ctl::MainTabPara1, Ctl::MainTabPara2, Ctl::MainTabRecorder, Ctl::MainTabCalib}) {
      pressed += ui.GetInt(c);
    }
    return pressed;
  }
};

TEST_F(Navigation, ATabButtonShowsItsPanelAndReleasesTheOthers) {
  PlacePanels(ui);
  // Para1 is pressed and shown directly, without an event, so that the click on Calib has a button
  // to release and a panel to hide.
  ui.SetInt(Ctl::MainTabPara1, 1);
  ui.ShowPanel(Panel::Para1, true);
  Click(Ctl::MainTabCalib);
  EXPECT_EQ(ui.GetInt(Ctl::MainTabCalib), 1);
  for (Ctl c : {Ctl::MainTabPara1, Ctl::MainTabPara2, Ctl::MainTabRecorder}) {
    EXPECT_EQ(ui.GetInt(c), 0);
  }
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Calib));
  for (Panel p : {Panel::Para1, Panel::Para2, Panel::Recorder}) EXPECT_FALSE(ui.IsPanelVisible(p));
  EXPECT_EQ(ui.PanelBounds(Panel::Calib).left, kTabPanelLeft);
  EXPECT_EQ(ui.PanelBounds(Panel::Calib).top, kTabPanelTop);
}

TEST_F(Navigation, PressingThePressedTabKeepsItPressedAndItsPanelShown) {
  Click(Ctl::MainTabPara2);
  Click(Ctl::MainTabPara2);  // the toolkit releases it; the program presses it again
  EXPECT_EQ(ui.GetInt(Ctl::MainTabPara2), 1);
  EXPECT_EQ(PressedTabs(), 1);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Para2));
}

// The keyboard chooses a tab without a mouse press, and a mouse press dragged off a tab never
// commits: either way exactly one tab stays pressed, the one whose panel shows.
TEST_F(Navigation, KeyboardAndAbandonedPressesKeepExactlyOneTabPressed) {
  Click(Ctl::MainTabPara1);
  ui.PressSpace(Ctl::MainTabRecorder);
  EXPECT_EQ(ui.GetInt(Ctl::MainTabRecorder), 1);
  EXPECT_EQ(PressedTabs(), 1);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Recorder));

  // Bypassing ui.Click leaves out the toolkit's commit: the program hears of the press, but
  // Calib's value does not change by it, so Recorder must stay the pressed tab.
  program::Dispatch(app, Ctl::MainTabCalib, Event::LeftClick);  // pressed, then dragged off
  EXPECT_EQ(PressedTabs(), 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainTabRecorder), 1);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Recorder));
}

TEST_F(Navigation, RightClickTogglesTheHelpBesideTheControl) {
  ui.SetVisible(Ctl::MainHelp1, false);
  // The order is left, top, width, height. The box belongs 10 to the right of the control's right
  // edge, at 190, and 10 above its top, at 50.
  ui.State(Ctl::MainRun).bounds = {100, 60, 80, 30};
  RightClick(Ctl::MainRun);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1));
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).left, 100 + 80 + 10);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).top, 60 - 10);
  EXPECT_EQ(ui.GetText(Ctl::MainHelp1), HelpOf(Ctl::MainRun)->text);
  RightClick(Ctl::MainRun);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp1));
}

TEST_F(Navigation, AnotherControlsRightClickHidesTheBoxThenShowsItsOwnHelp) {
  ui.SetVisible(Ctl::MainHelp1, false);
  ui.State(Ctl::MainStop).bounds = {200, 60, 80, 30};
  RightClick(Ctl::MainRun);
  // Run and Stop share box 1. This click finds it open with Run's help and only closes it; the
  // next one opens it for Stop, at 200 + 80 + 10 = 290.
  RightClick(Ctl::MainStop);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp1));
  RightClick(Ctl::MainStop);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1));
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).left, 290);
  EXPECT_EQ(ui.GetText(Ctl::MainHelp1), HelpOf(Ctl::MainStop)->text);
}

TEST_F(Navigation, GraphsUseTheSecondBoxInsideTheRollGraph) {
  ui.SetVisible(Ctl::MainHelp1, false);
  ui.SetVisible(Ctl::MainHelp2, false);
  // Only the roll graph is given bounds, though the line graph is clicked: the box goes 80 right
  // of and 40 below the roll graph's corner, to 480 and 340.
  ui.State(Ctl::MainRollGraph).bounds = {400, 300, 500, 200};
  RightClick(Ctl::MainRun);
  RightClick(Ctl::MainLineGraph);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1)) << "box 1 is independent of box 2";
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp2));
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp2).left, 480);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp2).top, 340);
  // The table below expects the line graph's own text for the same click, so both tests hold only
  // while the two graphs have equal help texts.
  EXPECT_EQ(ui.GetText(Ctl::MainHelp2), HelpOf(Ctl::MainVideoGraph)->text);
}

TEST_F(Navigation, TheMillimetreFieldsShowThePixelFieldsHelpToo) {
  for (auto [mm, px] : {std::pair{Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx},
                        std::pair{Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx},
                        std::pair{Ctl::Para2TeachMm, Ctl::Para2TeachPx}}) {
    // The previous pair leaves the box open, and without this the next right click would close it.
    ui.SetVisible(Ctl::MainHelp1, false);
    RightClick(mm);
    EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1));
    EXPECT_EQ(ui.GetText(Ctl::MainHelp1), HelpOf(px)->text);
  }
}

TEST_F(Navigation, ClickingAVisibleHelpBoxHidesIt) {
  for (Event e : {Event::LeftClick, Event::RightClick}) {
    for (Ctl box : {Ctl::MainHelp1, Ctl::MainHelp2, Ctl::ConnectHelp}) {
      ui.SetVisible(box, true);
      program::Dispatch(app, box, e);
      EXPECT_FALSE(ui.IsVisible(box));
    }
  }
}

// Every control that shows help on a right click: the help it shows (by the control whose row
// it is), its box and where the box goes, for controls placed where the table below assumes.
// The millimetre fields show their pixel fields' help beside those, the graphs all stand in the
// roll graph.
struct ShownHelp {
  Ctl clicked;
  // Differs from clicked only in the millimetre rows: Para2TeachMm, for one, shows the text of
  // Para2TeachPx.
  Ctl helpOf;
  Ctl box;
  // May be negative: MainEvalEnd stands at left 123 and its box starts 158 before that, at -35.
  int left;
  int top;
};

// A row's position is part of its data, because PlaceOf derives the control's bounds from it.
// Inserting, removing or moving a row therefore changes the expected coordinates of the rows
// behind it; appending leaves the others valid. MainSend, row 3, stands at {63, 32, 49, 23}, so
// its box is expected at 63 + 49 + 20 = 132 and 32 - 20 = 12.
const ShownHelp kShownHelp[] = {
    {Ctl::MainRun, Ctl::MainRun, Ctl::MainHelp1, 53, -5},
    {Ctl::MainStop, Ctl::MainStop, Ctl::MainHelp1, 76, 4},
    {Ctl::MainVideo, Ctl::MainVideo, Ctl::MainHelp1, 99, 13},
    {Ctl::MainSend, Ctl::MainSend, Ctl::MainHelp1, 132, 12},
    {Ctl::MainGet, Ctl::MainGet, Ctl::MainHelp1, 155, 21},
    {Ctl::MainEvalBegin, Ctl::MainEvalBegin, Ctl::MainHelp1, 168, 30},
    {Ctl::MainEvalEnd, Ctl::MainEvalEnd, Ctl::MainHelp1, -35, 39},
    {Ctl::MainReset, Ctl::MainReset, Ctl::MainHelp1, 214, 58},
    {Ctl::MainRollGraph, Ctl::MainRollGraph, Ctl::MainHelp2, 243, 117},
    {Ctl::MainRollGraphMm, Ctl::MainRollGraphMm, Ctl::MainHelp2, 243, 117},
    {Ctl::MainVideoGraph, Ctl::MainVideoGraph, Ctl::MainHelp2, 243, 117},
    {Ctl::MainTriggerGraph, Ctl::MainTriggerGraph, Ctl::MainHelp2, 243, 117},
    {Ctl::MainLineGraph, Ctl::MainLineGraph, Ctl::MainHelp2, 243, 117},
    {Ctl::MainZoom, Ctl::MainZoom, Ctl::MainHelp1, 352, 112},
    {Ctl::MainConnect, Ctl::MainConnect, Ctl::MainHelp1, 375, 96},
    {Ctl::Para1EvalMode, Ctl::Para1EvalMode, Ctl::MainHelp1, 408, 130},
    {Ctl::Para1UpperTolPx, Ctl::Para1UpperTolPx, Ctl::MainHelp1, 431, 139},
    {Ctl::Para1LowerTolPx, Ctl::Para1LowerTolPx, Ctl::MainHelp1, 454, 148},
    {Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx, Ctl::MainHelp1, 431, 139},
    {Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx, Ctl::MainHelp1, 454, 148},
    {Ctl::Para1HardwareMode, Ctl::Para1HardwareMode, Ctl::MainHelp1, 523, 175},
    {Ctl::Para1Polarity, Ctl::Para1Polarity, Ctl::MainHelp1, 546, 184},
    {Ctl::Para1Average, Ctl::Para1Average, Ctl::MainHelp2, 569, 193},
    {Ctl::Para1ZoomMode, Ctl::Para1ZoomMode, Ctl::MainHelp1, 592, 202},
    {Ctl::Para1AnalogMode, Ctl::Para1AnalogMode, Ctl::MainHelp1, 615, 211},
    {Ctl::Para2Power, Ctl::Para2Power, Ctl::MainHelp1, 808, 220},
    {Ctl::Para2IntegrationTime, Ctl::Para2IntegrationTime, Ctl::MainHelp1, 691, 229},
    {Ctl::Para2VideoThreshold, Ctl::Para2VideoThreshold, Ctl::MainHelp1, 714, 238},
    {Ctl::Para2PowerMode, Ctl::Para2PowerMode, Ctl::MainHelp1, 712, 247},
    {Ctl::Para2TriggerThreshold, Ctl::Para2TriggerThreshold, Ctl::MainHelp1, 740, 256},
    {Ctl::Para2TeachPx, Ctl::Para2TeachPx, Ctl::MainHelp1, 853, 265},
    {Ctl::Para2TeachMm, Ctl::Para2TeachPx, Ctl::MainHelp1, 853, 265},
    {Ctl::Para2TriggerMode, Ctl::Para2TriggerMode, Ctl::MainHelp1, 799, 283},
    {Ctl::Para2Teach, Ctl::Para2Teach, Ctl::MainHelp1, 753, 292},
    {Ctl::CalibOpMode, Ctl::CalibOpMode, Ctl::MainHelp1, 985, 301},
    {Ctl::ConnectTryToConnect, Ctl::ConnectTryToConnect, Ctl::ConnectHelp, 718, 255},
    {Ctl::ConnectAccept, Ctl::ConnectAccept, Ctl::ConnectHelp, 733, 264},
    {Ctl::ConnectDiscard, Ctl::ConnectDiscard, Ctl::ConnectHelp, 543, 273},
    {Ctl::MainExport, Ctl::MainExport, Ctl::MainHelp1, 453, 247},
    {Ctl::ConnectSearch, Ctl::ConnectSearch, Ctl::ConnectHelp, 703, 392},
    {Ctl::Para2Compare, Ctl::Para2Compare, Ctl::MainHelp1, 603, 329},
};

// Each control of the table somewhere of its own, by its row; the others all in one place.
Rect PlaceOf(Ctl ctl) {
  // Ends at the control's row, or at the table's size for a control without one; that value only
  // feeds the arithmetic below and never indexes the table.
  int i = 0;
  while (i < static_cast<int>(std::size(kShownHelp)) && kShownHelp[i].clicked != ctl) ++i;
  // Row 0 gives {3, 5, 40, 20}, hence MainRun's 3 + 40 + 10 = 53 and 5 - 10 = -5. Position and
  // size both change with the row, so a box placed beside the wrong control is noticed.
  return {20 * i + 3, 9 * i + 5, 40 + 3 * i, 20 + i};
}

TEST_F(Navigation, EveryRightClickWithHelpShowsItsTextInItsPlace) {
  // All bounds are set before the first click because some boxes stand beside a control other than
  // the clicked one.
  for (const auto& info : kControls) ui.State(info.ctl).bounds = PlaceOf(info.ctl);
  for (const auto& info : kControls) {
    SCOPED_TRACE(info.name);
    for (Ctl box : {Ctl::MainHelp1, Ctl::MainHelp2, Ctl::ConnectHelp}) {
      ui.SetVisible(box, false);
      ui.SetText(box, "");
    }
    RightClick(info.ctl);
    const auto row = std::find_if(std::begin(kShownHelp), std::end(kShownHelp),
                                  [&](const ShownHelp& r) { return r.clicked == info.ctl; });
    for (Ctl box : {Ctl::MainHelp1, Ctl::MainHelp2, Ctl::ConnectHelp}) {
      // For a control without a row this is false for all three boxes, so help that appears
      // unexpectedly fails the test too.
      const bool expected = row != std::end(kShownHelp) && row->box == box;
      EXPECT_EQ(ui.IsVisible(box), expected) << InfoOf(box).name;
    }
    if (row == std::end(kShownHelp)) continue;
    EXPECT_EQ(ui.GetText(row->box), HelpOf(row->helpOf)->text);
    EXPECT_EQ(ui.Bounds(row->box).left, row->left);
    EXPECT_EQ(ui.Bounds(row->box).top, row->top);
  }
}

}  // namespace
}  // namespace kvor::gui
