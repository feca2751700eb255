// Parameter transfer between the program and the sensor's RAM or EEPROM, or a parameter file:
// the Send and Get buttons and the three target radio buttons.
#pragma once

#include "app/app.h"
#include "app/result.h"

namespace kvor::params {

inline constexpr const char* kParameterFileName = "K-VOR-PARA.ini";

// Fetches record `which` (0 = para0, 1 = para1) of the active set from RAM or EEPROM. After
// para1 (whatever the outcome) the active set is shown on the panels. Answered when the record
// came (or, for the File source, when there was nothing to exchange); TimedOut or LineGone
// ("Timeout-RS-232..." on the status line); Refused when a reply of another kind came
// ("Parameter-frame not valid - parameters unchanged!"). The text shown is the reason.
app::Result GetParameterFrame(app::App& app, app::TransferTarget source, int which);

// Fetches para0, then after `pause` seconds para1, as above; para1 only when para0 came. The
// first failure, whose text the status line tells.
app::Result GetBothRecords(app::App& app, app::TransferTarget source, double pause);

// Sends record `which` of the active set into RAM or EEPROM; the outcome is the status text.
// Answered when the sensor acknowledged it.
app::Result SendParameterFrame(app::App& app, app::TransferTarget target, int which);

// The file dialog of a parameter file: the documents folder, "K-VOR-PARA.ini", "*.ini".
gui::FileSelectRequest ParameterFileRequest(const app::App& app, const char* title,
                                            const char* button);

void CC_BTNSend(app::App& app, gui::Event event);
void CC_BTNGet(app::App& app, gui::Event event);
void CC_RBTRam(app::App& app, gui::Event event);
void CC_RBTEeprom(app::App& app, gui::Event event);
void CC_RBTFile(app::App& app, gui::Event event);

// Makes `target` the transfer target and shows it on the radio buttons.
void SetTransferTarget(app::App& app, app::TransferTarget target);

}  // namespace kvor::params
