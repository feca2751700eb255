#include "live/video_mode.h"

#include "gui/context_help.h"

namespace kvor::live {

void CC_BTNVideo(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) gui::ToggleHelpOf(app.ui, gui::Ctl::MainVideo);
}

}  // namespace kvor::live
