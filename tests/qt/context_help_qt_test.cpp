// Context help on the real window: a right click on any control that has help, through the real
// dispatch, shows its exact text in its box beside it; a second right click hides the box.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "gui/context_help.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "support/sim_ports.h"
#include "support/virtual_pump.h"

namespace kvor::gui {
namespace {

// The distance between two intervals on one axis, 0 when they overlap.
int Gap(int a, int aLength, int b, int bLength) {
  return std::max({0, b - (a + aLength), a - (b + bLength)});
}

class ContextHelpQt : public ::testing::Test {
 protected:
  ContextHelpQt() {
    ui.onEvent = [this](Ctl c, Event e) { program::Dispatch(app, c, e); };
    window.show();
  }

  void HideAllBoxes() {
    for (HelpBox box : {HelpBox::One, HelpBox::Two, HelpBox::Connection}) {
      ui.SetVisible(CtlOf(box), false);
    }
  }

  QApplication& qt = test::QtApp();  // first: the widgets need it
  MainWindow window;
  QtUi ui{window.Panels()};
  test::VirtualPump pump;
  test::SimPorts ports{pump};
  app::App app{ui, ports, pump};
};

TEST_F(ContextHelpQt, RightClickShowsTheControlsHelpAndASecondOneHidesIt) {
  std::vector<std::string> withoutHelp;
  for (const ControlInfo& info : kControls) {
    const HelpEntry* help = HelpOf(info.ctl);
    if (help == nullptr) continue;
    SCOPED_TRACE(std::string(info.name));
    HideAllBoxes();
    const Ctl box = CtlOf(help->box);
    test::RightClick(ui.WidgetOf(info.ctl));
    if (!ui.IsVisible(box)) {
      withoutHelp.emplace_back(info.name);
      continue;
    }
    EXPECT_EQ(ui.GetText(box), help->text);
    // The box lies near the control (beside it, or over a graph), inside the window.
    const Rect c = ui.Bounds(info.ctl);
    const Rect b = ui.Bounds(box);
    EXPECT_LE(Gap(b.left, b.width, c.left, c.width), 250);
    EXPECT_LE(Gap(b.top, b.height, c.top, c.height), 250);
    EXPECT_GE(b.left, 0);
    EXPECT_LT(b.left, ui.PanelBounds(Panel::Main).width);
    test::RightClick(ui.WidgetOf(info.ctl));
    EXPECT_FALSE(ui.IsVisible(box));
  }
  EXPECT_TRUE(withoutHelp.empty()) << "no help on a right click: " << [&] {
    std::string names;
    for (const auto& n : withoutHelp) names += n + " ";
    return names;
  }();
}

TEST_F(ContextHelpQt, ClickingAVisibleHelpBoxHidesIt) {
  HideAllBoxes();
  test::RightClick(ui.WidgetOf(Ctl::MainRun));
  ASSERT_TRUE(ui.IsVisible(Ctl::MainHelp1));
  test::LeftClick(ui.WidgetOf(Ctl::MainHelp1));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp1));

  test::RightClick(ui.WidgetOf(Ctl::MainRollGraph));
  ASSERT_TRUE(ui.IsVisible(Ctl::MainHelp2));
  test::RightClick(ui.WidgetOf(Ctl::MainHelp2));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp2));
}

TEST_F(ContextHelpQt, HelpBoxShowsAboveTheTabPanelsAndIsAsLargeAsItsText) {
  HideAllBoxes();
  test::RightClick(ui.WidgetOf(Ctl::Para1EvalMode));
  QWidget* box = ui.WidgetOf(Ctl::MainHelp1);
  ASSERT_TRUE(box->isVisible());
  const QObjectList& order = ui.PanelWidget(Panel::Main)->children();
  EXPECT_GT(order.indexOf(box), order.indexOf(ui.PanelWidget(Panel::Para1)));
  const QFontMetrics fm(box->font());
  EXPECT_GE(box->width(), fm.horizontalAdvance("Drop-down element to select an"));
  EXPECT_GE(box->height(), 3 * fm.lineSpacing());
}

}  // namespace
}  // namespace kvor::gui
