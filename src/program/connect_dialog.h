// The connection dialog: link type, COM port and baud rate; try a connection, then keep the new
// values (accept) or go back to the old ones (discard). The main panel's connect toggle opens it.
#pragma once

#include "app/app.h"

namespace kvor::program {

void CC_TOGGBTNConnect(app::App& app, gui::Event event);
void CC_DROPCommType(app::App& app, gui::Event event);
void CC_NUMrs232comport(app::App& app, gui::Event event);
void CC_EDITIpAdress(app::App& app, gui::Event event);
void CC_CBTNTryToConnect(app::App& app, gui::Event event);
void CC_CBTNAcceptComSetting(app::App& app, gui::Event event);
void CC_CBTNDiscardComSetting(app::App& app, gui::Event event);

// Shows the fields of the link type (0 RS-232, 1 TCP/IP) and hides the others.
void ShowLinkTypeFields(gui::Ui& ui, int commType);

// Takes the dialog's current values as the ones discard goes back to.
void SaveDialogValues(app::App& app);

// Shows which device the dialog's port number names.
void ShowPortDevice(app::App& app);

}  // namespace kvor::program
