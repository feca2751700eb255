// Start-up and shutdown of the program, independent of the toolkit that runs the event loop.
#pragma once

#include "app/app.h"
#include "gui/controls.h"

namespace kvor::app {

inline constexpr const char* kSettingsFileName = "MZ-Vediv.ini";
inline constexpr const char* kRecordFileName = "RECORD.DAT";
inline constexpr double kShutdownPause = 0.2;

// Every start-up value, in order: parameter sets, link, exchange state, sensor identity, texts,
// paths, display arrays. App::ProgramDir must be set first.
void LoadDefaults(App& app);

// Defaults, then the serial link: opens the configured port and, when that succeeds, runs the
// connect sequence.
void Startup(App& app);

// The main window's own events: close writes the settings, ends any running loop, waits 0.2 s,
// closes the port and ends the event loop.
void CC_PANEL(App& app, gui::Event event);

}  // namespace kvor::app
