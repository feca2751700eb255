// The connection dialog's search for sensors: every serial port the picker lists (and, with the
// link type TCP/IP, the device server's address) tried at every baud rate, the preset one first,
// with the echo check and the firmware read (program/sensor_scan); what answered, and what was
// skipped because another program holds it, listed in the dialog. A click on a sensor found takes
// its port and baud rate into the dialog; trying to connect and accepting work as always.
#pragma once

#include "app/app.h"

namespace kvor::program {

// SEARCH: starts the search; during one, a click on it or a key pressed on it stops it, and so do
// DISCARD (which then discards once the search has stopped) and the connect toggle.
void CC_CBTNSearch(app::App& app, gui::Event event);
// A row of the sensors found, picked: its port and rate go into the dialog.
void CC_LISTFoundSensors(app::App& app, gui::Event event);

// A search is under way.
bool Searching(const app::App& app);

}  // namespace kvor::program
