#include "live/run_mode.h"

#include "gui/context_help.h"

namespace kvor::live {

namespace {
constexpr int kHelpGap = 10;
constexpr int kHelpAbove = 10;
}  // namespace

void CC_BTNRun(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ShowHelpBeside(app.ui, gui::Ctl::MainRun, kHelpGap, kHelpAbove);
  }
}

void CC_BTNStop(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ShowHelpBeside(app.ui, gui::Ctl::MainStop, kHelpGap, kHelpAbove);
  } else if (event == gui::Event::Commit || event == gui::Event::LeftClick ||
             event == gui::Event::KeyPress) {
    app.StopFlag = 1;
  }
}

}  // namespace kvor::live
