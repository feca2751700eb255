// The calibration information on CalibPanel.
#pragma once

#include "app/app.h"

namespace kvor::calib {

// As the connect sequence shows it, by the sensor's hardware sub-version and type: from 318 on
// (and for the KX line from 316) read from the sensor's X-FLASH, and only when that read gives a
// valid block; otherwise the model code and the slope and offset of the parameter set, with the
// words held from before.
void ShowCalibrationInfo(app::App& app);

// Information words 0 to 3, the span and the start of the block in App::CalibInfo, in their fields.
void ShowInfoFields(app::App& app);

}  // namespace kvor::calib
