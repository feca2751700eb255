#include "live/video_mode.h"

#include "gui/context_help.h"

namespace kvor::live {

void CC_BTNVideo(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) gui::ShowHelpBeside(app.ui, gui::Ctl::MainVideo, 10, 10);
}

}  // namespace kvor::live
