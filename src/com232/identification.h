// The connect sequence that decides whether a K-VOR MZ sensor answers on the port.
#pragma once

#include "app/app.h"

namespace kvor::com232 {

// Dummy frame, then the echo check; reports each outcome on the status line and in the
// connection dialog.
void ConnectSensor(app::App& app, int port);

}  // namespace kvor::com232
