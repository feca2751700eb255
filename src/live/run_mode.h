// Run mode: the Run and Stop buttons, the measurement loop and the end that run mode and video
// mode share.
#pragma once

#include <string_view>

#include "app/app.h"
#include "com232/link_check.h"

namespace kvor::live {

void CC_BTNRun(app::App& app, gui::Event event);
void CC_BTNStop(app::App& app, gui::Event event);

// Asks for one measurement frame after another, one request on the line at a time, and shows
// each reply, until StopFlag is raised (Stop, a time-out, the window closing, a lost port).
// `lineOkText` is what the status line says once the line check is under way ("Line Ok!"; a
// loop taken up again after a reconnect says so). A lost port that ends it is noted in
// LinkState::LostDuring, for the reconnect to take it up again.
void RunMeasurementLoop(app::App& app, std::string_view lineOkText = com232::kLineOkText);

// Raises StopFlag and gives back the Video, Run and Teach buttons.
void EndLiveMode(app::App& app);

}  // namespace kvor::live
