// Run mode: the Run and Stop buttons.
#pragma once

#include "app/app.h"

namespace kvor::live {

void CC_BTNRun(app::App& app, gui::Event event);
void CC_BTNStop(app::App& app, gui::Event event);

}  // namespace kvor::live
