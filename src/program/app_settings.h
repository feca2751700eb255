// The program's settings file (MZ-Vediv.ini next to the executable): connection settings, the
// IP-address history, the main window's placement, the last hardware type and parameter set.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.h"

namespace kvor::program {

// The address that fills the IP-address history when there is no settings file yet.
inline constexpr const char* kDefaultSensorIp = "192.168.100.100";

// Collects the values from the live state and the controls and replaces the file as a whole.
// Returns false when the file could not be written: the old file then stays as it was, and the
// status line says so (SettingsNotSavedText), since the operator's changes would be lost.
bool WriteSettingsFile(app::App& app, const std::filesystem::path& file);

// "Settings not saved: " and the system's reason, such as "no space left on device".
std::string SettingsNotSavedText(const std::error_code& error);

// Puts the file's values back into the controls and the state, then shows the restored
// parameter set on the panels. A missing or unreadable file is the normal first start.
void ReadSettingsFile(app::App& app, const std::filesystem::path& file);

}  // namespace kvor::program
