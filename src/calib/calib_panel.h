// CalibPanel: the calibration information, the calibration file, the service mode and the
// X-FLASH buttons.
#pragma once

#include "app/app.h"
#include "calib/calib_info.h"

namespace kvor::calib {

// As the connect sequence shows it, by the sensor's hardware sub-version and type: from 318 on
// (and for the KX line from 316) read from the sensor's X-FLASH, and only when that read gives a
// valid block; otherwise the model code and the slope and offset of the parameter set, with the
// words held from before.
void ShowCalibrationInfo(app::App& app);

// Information words 0 to 3, the span and the start of the block in App::CalibInfo, in their fields.
void ShowInfoFields(app::App& app);
// The information block as the panel's fields give it: App::CalibInfo with words 0 to 3, the
// span and the start from their fields and, for the KX line's sensors that keep their slope in
// the block, the slope (x 1024, truncated to unsigned 32-bit).
InfoBlock InfoFromFields(const app::App& app);

// Asks for a calibration file and reads it in the form of the connected sensor's generation.
// Only a file read whole replaces the table (and from sub-version 318 on the header values of
// the information block, shown in their fields). 1 when the table was replaced, 0 otherwise, the
// operator's cancel included.
int ReadCalibrationFile(app::App& app);

// The service mode's controls: on, the two boxes choosing what a write transfers and the X-FLASH
// buttons show in place of the sensor model text, and the file button, file name, information
// fields and slope can be used; off, the opposite. Sets App::CalibServiceMode.
void SetServiceMode(app::App& app, bool on);

// The service value's way in, without the service mode: shows and enables the X-FLASH read
// button and enables the slope field. Reading cannot change the sensor, and a write would act on
// the two boxes, which stay hidden.
void ShowServiceXFlashButton(app::App& app);

// The file button, on commit: ReadCalibrationFile. Refused while an X-FLASH transfer runs, which
// sends the table being replaced.
void CC_PICBTNSelectCalibFile(app::App& app, gui::Event event);
// The panel's title, on a right double-click: switches the service mode on or off.
void CC_TEXTcalibrate(app::App& app, gui::Event event);
// The X-FLASH buttons, on commit: the write of what the two boxes choose, with the block the
// fields give; the read. A press while a transfer runs (its waits let clicks in) is ignored: two
// transfers must not share the line.
void CC_BTNWriteCalibXF(app::App& app, gui::Event event);
void CC_BTNReadCalibXF(app::App& app, gui::Event event);

}  // namespace kvor::calib
