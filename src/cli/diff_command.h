// kvor-mz-cli diff FILE --port PORT: what sending a parameter file would change on the sensor.
#pragma once

#include <ostream>
#include <string>

#include "app/app.h"

namespace kvor::cli {

// Compares the parameter set the connect sequence read from the sensor's RAM with `file`, and
// prints one line per parameter that differs, in the panels' units. Exit code 0 when none does,
// 1 when some do, 6 (kExitFile) when the file cannot be read or is for another kind of sensor
// (the reason on `err`). With `json`, one object instead of the lines.
int DiffCommand(const app::App& app, const std::string& file, bool json, std::ostream& out,
                std::ostream& err);

}  // namespace kvor::cli
