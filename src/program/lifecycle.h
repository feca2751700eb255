// Start-up and shutdown of the program, independent of the toolkit that runs the event loop.
#pragma once

#include <string>

#include "app/app.h"
#include "app/controls.h"
#include "app/result.h"

namespace kvor::program {

inline constexpr const char* kSettingsFileName = "MZ-Vediv.ini";
inline constexpr const char* kAppName = "K-VOR-MZ-Vediv";
inline constexpr const char* kVersionText = "Version 3.18";
inline constexpr const char* kBuildText = "Build: 20/Feb/2014";
inline constexpr double kShutdownPause = 0.2;

// Every start-up value, in order: parameter sets, link, exchange state, sensor identity, texts
// and branding, the settings file, the recorder's file and date, the LineGraph, display arrays.
// App::ProgramDir must be set first.
void LoadDefaults(app::App& app);

// The dimming and visibility that follow from the panels' current modes; the help boxes at their
// start places.
void ApplyUiState(app::App& app);

// What the areas need of the program: the lost-port notice and the way back to a sensor after
// its adapter was plugged in again. Startup installs them; tests that build an App do too.
void InstallProgramHooks(app::App& app);

// The port's device went away: say so at once, whatever is running (the running loop ends by
// itself when its next exchange finds the port gone).
void OnPortLost(app::App& app, int port);

// Reopens the lost port and runs the connect sequence; true when a sensor of ours answered.
bool ReconnectLostPort(app::App& app);

// What the status line says from the start until the connect sequence has said otherwise.
inline constexpr const char* kConnectingText = "Connecting ...";

// The start before the link: item lists, defaults and settings, the panels in their places with
// the main panel and the first tab panel shown, and "Connecting ..." on the status line. The
// window can be put on the screen then. The line trace asked for starts here, before any frame;
// its result is handed on to the rest of the start, which tells the operator of a failure.
app::Result StartupWindow(app::App& app);
// The rest of the start: the serial link and the connect sequence (its frames, pauses and texts),
// then the dimming and visibility that follow from what it found, then the trace's failure, if
// any, on the status line.
void ConnectAtStartup(app::App& app, const app::Result& traced);
// The whole start, one part after the other.
void Startup(app::App& app);

// The main window's own events: close writes the settings file, ends any running loop, waits
// 0.2 s, closes the port and ends the event loop.
void CC_PANEL(app::App& app, gui::Event event);

}  // namespace kvor::program
