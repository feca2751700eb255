// Changing the sensor's baud rate and the PC's together, from the connection dialog.
#pragma once

#include "app/app.h"
#include "app/result.h"

namespace kvor::com232 {

// The port to change and the baud-rate index (0..4) it is to talk at.
struct BaudPlan {
  int port = 1;
  int baudIndex = 1;
};

// Tells the sensor on the plan's port the new rate at the current one and, once it has
// acknowledged (or answers an echo at the new rate after all), reopens the port at the new rate.
// Refused over a device server's link; TimedOut when the sensor stays at the old rate (the port
// too); LineGone when the port went away or cannot be opened again at the new rate. The outcome
// on the status line and in the connection dialog, and as the reason.
app::Result ChangeBaudRate(app::App& app, const BaudPlan& plan);

// Commit: ChangeBaudRate for the dialog's port and baud rate. A left click first ends a running
// loop.
void CC_CBTNChangeBaudRate(app::App& app, gui::Event event);

// The selector's value is only read when a button uses it.
void CC_DROPBaudRate(app::App& app, gui::Event event);

}  // namespace kvor::com232
