// Changing the sensor's baud rate and the PC's together, from the connection dialog.
#pragma once

#include "app/app.h"

namespace kvor::com232 {

// Commit: tells the sensor the dialog's baud rate at the current rate, and after its
// acknowledgement reopens the port at the new rate. A left click first ends a running loop.
void CC_CBTNChangeBaudRate(app::App& app, gui::Event event);

// The selector's value is only read when a button uses it.
void CC_DROPBaudRate(app::App& app, gui::Event event);

}  // namespace kvor::com232
