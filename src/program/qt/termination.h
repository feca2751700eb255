// Closing the main window when the system asks the program to end (SIGTERM, SIGINT, a logout),
// so the settings are written and the port is closed as on a close by the operator.
#pragma once

#include <QWidget>

namespace kvor::program {

void CloseOnTerminationRequest(QWidget& window);

}  // namespace kvor::program
