// Video mode: the Video button.
#pragma once

#include "app/app.h"

namespace kvor::live {

void CC_BTNVideo(app::App& app, gui::Event event);

}  // namespace kvor::live
