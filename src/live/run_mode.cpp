#include "live/run_mode.h"

#include "gui/context_help.h"

namespace kvor::live {

void CC_BTNRun(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ToggleHelpOf(app.ui, gui::Ctl::MainRun);
  }
}

void CC_BTNStop(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ToggleHelpOf(app.ui, gui::Ctl::MainStop);
  } else if (event == gui::Event::Commit || event == gui::Event::LeftClick ||
             event == gui::Event::KeyPress) {
    app.StopFlag = 1;
  }
}

}  // namespace kvor::live
