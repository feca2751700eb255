// Transfers to and from the sensor's calibration flash (X-FLASH).
#pragma once

#include <cstdint>

#include "app/app.h"

namespace kvor::calib {

inline constexpr std::uint16_t kInfoBlockAddress = 0x1100;

// Reads the calibration information block into App::CalibInfo. 1 valid block, -1 a block marked
// invalid (word 0 above 65000), 0 time-out.
int ReadCalibInfo(app::App& app);

}  // namespace kvor::calib
