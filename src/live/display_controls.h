// Controls that act on the live display: the reset of the sensor's held maximum and minimum and
// the evaluation-window edits.
#pragma once

#include "app/app.h"

namespace kvor::live {

void CC_ButtonReset(app::App& app, gui::Event event);
void CC_NEDITEdgeLeft(app::App& app, gui::Event event);
void CC_NEDITEdgeRight(app::App& app, gui::Event event);

}  // namespace kvor::live
