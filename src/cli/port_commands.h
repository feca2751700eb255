// The tool's look at the machine's ports: `ports` lists them with their COM numbers, `scan`
// looks for sensors on them (program/sensor_scan).
#pragma once

#include <ostream>

#include "app/app.h"
#include "cli/arguments.h"

namespace kvor::cli {

// The number the serial layer opens for a device named by its path or a device server's
// address, counted down from the last port number, clear of the numbers devices get.
inline constexpr int kFirstNamedPort = 255;

int ListPorts(app::App& app, const Options& options, std::ostream& out, std::ostream& err);
int Scan(app::App& app, const Options& options, std::ostream& out, std::ostream& err,
         bool progress);

// A port number from kFirstGivenPort on names the device the port list gives it, as the
// connection dialog numbers them (with no numbers kept from before): the number opens it.
void NameListedPort(app::App& app, int port);

}  // namespace kvor::cli
