#include "gui/navigation.h"

#include <gtest/gtest.h>

#include "gui/context_help.h"
#include "program/dispatch.h"
#include "support/rig.h"

namespace kvor::gui {
namespace {

class Navigation : public test::LinkFixture {
 protected:
  void Click(Ctl ctl) { ui.Click(ctl); }
  void RightClick(Ctl ctl) { ui.RightClick(ctl); }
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

  program::Dispatch(app, Ctl::MainTabCalib, Event::LeftClick);  // pressed, then dragged off
  EXPECT_EQ(PressedTabs(), 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainTabRecorder), 1);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Recorder));
}

TEST_F(Navigation, RightClickTogglesTheHelpBesideTheControl) {
  ui.SetVisible(Ctl::MainHelp1, false);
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
  ui.State(Ctl::MainRollGraph).bounds = {400, 300, 500, 200};
  RightClick(Ctl::MainRun);
  RightClick(Ctl::MainLineGraph);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1)) << "box 1 is independent of box 2";
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp2));
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp2).left, 480);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp2).top, 340);
  EXPECT_EQ(ui.GetText(Ctl::MainHelp2), HelpOf(Ctl::MainVideoGraph)->text);
}

TEST_F(Navigation, TheMillimetreFieldsShowThePixelFieldsHelpToo) {
  for (auto [mm, px] : {std::pair{Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx},
                        std::pair{Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx},
                        std::pair{Ctl::Para2TeachMm, Ctl::Para2TeachPx}}) {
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

TEST_F(Navigation, EveryControlWithHelpHasACallbackThatShowsIt) {
  for (const auto& info : kControls) {
    const HelpEntry* help = HelpOf(info.ctl);
    if (help == nullptr) continue;
    SCOPED_TRACE(info.name);
    const Ctl box = CtlOf(help->box);
    ui.SetVisible(box, false);
    ui.SetText(box, "");
    RightClick(info.ctl);
    EXPECT_TRUE(ui.IsVisible(box));
    EXPECT_EQ(ui.GetText(box), help->text);
  }
}

}  // namespace
}  // namespace kvor::gui
