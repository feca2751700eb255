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

void OnTab(app::App& app, int index, Event event) {
  Ui& ui = app.ui;
  const Tab& own = kTabs[index];
  if (event == Event::LeftClick) {
    for (const Tab& t : kTabs) {
      if (t.button != own.button) ui.SetInt(t.button, 0);
    }
  } else if (event == Event::Commit) {
    const Rect place = ui.PanelBounds(own.panel);
    ui.MovePanel(own.panel, place.left, place.top);
    ui.SetInt(own.button, 1);  // a second click keeps it pressed
    for (const Tab& t : kTabs) {
      if (t.panel != own.panel) ui.ShowPanel(t.panel, false);
    }
    ui.ShowPanel(own.panel, true);
  }
}

void HideOnClick(app::App& app, Ctl box, Event event) {
  if (event == Event::LeftClick || event == Event::RightClick) app.ui.SetVisible(box, false);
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

void CC_HelpText1(app::App& app, Event event) {
  HideOnClick(app, Ctl::MainHelp1, event);
}
void CC_HelpText2(app::App& app, Event event) {
  HideOnClick(app, Ctl::MainHelp2, event);
}
void CC_HelpText3(app::App& app, Event event) {
  HideOnClick(app, Ctl::ConnectHelp, event);
}

void PlacePanels(Ui& ui) {
  for (const Tab& t : kTabs) ui.MovePanel(t.panel, kTabPanelLeft, kTabPanelTop);
  ui.MovePanel(Panel::Connect, kConnectPanelLeft, kConnectPanelTop);
}

}  // namespace kvor::gui
