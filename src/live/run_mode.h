// Run mode: the Run and Stop buttons, the measurement loop and the end that run mode and video
// mode share.
#pragma once

#include "app/app.h"

namespace kvor::live {

void CC_BTNRun(app::App& app, gui::Event event);
void CC_BTNStop(app::App& app, gui::Event event);

// Asks for one measurement frame after another, one request on the line at a time, and shows
// each reply, until StopFlag is raised (Stop, a time-out, the window closing, a lost port).
void RunMeasurementLoop(app::App& app);

// Raises StopFlag and gives back the Video, Run and Teach buttons.
void EndLiveMode(app::App& app);

}  // namespace kvor::live
