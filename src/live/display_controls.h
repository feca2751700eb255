// Controls that act on the live display: the reset of the sensor's held maximum and minimum, the
// zoom toggle, the evaluation-window edits and the graphs' help.
#pragma once

#include "app/app.h"

namespace kvor::live {

void CC_ButtonReset(app::App& app, gui::Event event);
void CC_TOGGButtonZoom(app::App& app, gui::Event event);
void CC_NEDITEdgeLeft(app::App& app, gui::Event event);
void CC_NEDITEdgeRight(app::App& app, gui::Event event);
void CC_GRAPHRaw(app::App& app, gui::Event event);
void CC_GRAPHVideo(app::App& app, gui::Event event);
void CC_GRAPHData(app::App& app, gui::Event event);

}  // namespace kvor::live
