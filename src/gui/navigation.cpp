#include "gui/navigation.h"

#include <array>

namespace kvor::gui {

namespace {

struct Tab {
  Ctl button;
  Panel panel;
};
constexpr std::array<Tab, 4> kTabs = {{
    {Ctl::MainTabPara1, Panel::Para1},
    {Ctl::MainTabPara2, Panel::Para2},
    {Ctl::MainTabRecorder, Panel::Recorder},
    {Ctl::MainTabCalib, Panel::Calib},
}};

// Exactly one tab button is pressed at any time. The others are released when a tab is chosen
// (its commit), not when the mouse goes down on it: a press dragged off the button never commits,
// and a press from the keyboard (Space) commits without a mouse press at all.
void OnTab(app::App& app, int index, Event event) {
  if (event != Event::Commit) return;
  Ui& ui = app.ui;
  const Tab& own = kTabs[index];
  const Rect place = ui.PanelBounds(own.panel);
  ui.MovePanel(own.panel, place.left, place.top);
  for (const Tab& t : kTabs) {
    ui.SetInt(t.button, t.button == own.button ? 1 : 0);  // a second click keeps it pressed
    if (t.panel != own.panel) ui.ShowPanel(t.panel, false);
  }
  ui.ShowPanel(own.panel, true);
}

}  // namespace

void CC_TOGGBTN_Para1(app::App& app, Event event) {
  OnTab(app, 0, event);
}
void CC_TOGGBTN_Para2(app::App& app, Event event) {
  OnTab(app, 1, event);
}
void CC_TOGGBTN_Recorder(app::App& app, Event event) {
  OnTab(app, 2, event);
}
void CC_TOGGBTN_Calib(app::App& app, Event event) {
  OnTab(app, 3, event);
}

void PlacePanels(Ui& ui) {
  for (const Tab& t : kTabs) ui.MovePanel(t.panel, kTabPanelLeft, kTabPanelTop);
  ui.MovePanel(Panel::Connect, kConnectPanelLeft, kConnectPanelTop);
}

}  // namespace kvor::gui
