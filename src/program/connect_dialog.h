// The connection dialog: link type, COM port and baud rate; try a connection, then keep the new
// values (accept) or go back to the old ones (discard). The main panel's connect toggle opens it.
#pragma once

#include "app/app.h"

namespace kvor::program {

void CC_TOGGBTNConnect(app::App& app, gui::Event event);
void CC_DROPCommType(app::App& app, gui::Event event);
void CC_NUMrs232comport(app::App& app, gui::Event event);
// The port picker: a row picked sets the COM number.
void CC_LISTComPorts(app::App& app, gui::Event event);
void CC_EDITIpAdress(app::App& app, gui::Event event);
void CC_CBTNTryToConnect(app::App& app, gui::Event event);
void CC_CBTNAcceptComSetting(app::App& app, gui::Event event);
void CC_CBTNDiscardComSetting(app::App& app, gui::Event event);

// Shows the fields of the link type (0 RS-232, 1 TCP/IP) and hides the others.
void ShowLinkTypeFields(gui::Ui& ui, int commType);

// Takes the dialog's current values as the ones discard goes back to.
void SaveDialogValues(app::App& app);

// Shows which device the dialog's port number names, and picks that number's row in the list.
void ShowPortDevice(app::App& app);

// Lists the serial ports present with their numbers (the list is rebuilt only when they
// changed), gives a number to each device that has none yet, and shows the number's device.
void ShowPortList(app::App& app);
// While the dialog shows, the list follows adapters plugged in and out; nothing looks otherwise.
void StartPortWatch(app::App& app);
void StopPortWatch(app::App& app);

}  // namespace kvor::program
