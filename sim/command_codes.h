// The request codes the sensor understands.
#pragma once

#include <cstdint>

namespace kvor::sim {

enum Command : std::uint16_t {
  kDummy = 0,
  kWriteRam = 1,
  kReadRam = 2,
  kWriteEeprom = 3,
  kReadEeprom = 4,
  kEcho = 5,
  kTeach = 6,
  kFirmware = 7,
  kMeasure = 8,
  kVideoBlock = 9,
  kHardwareInfo = 10,
  kResetExtremes = 11,
  kRecorder = 18,
  kRecorderAlt = 19,  // an older name of the recorder request; answered as 18
  kWriteCalibInfo = 23,
  kReadCalibInfo = 24,
  kMeasureExtended = 28,
  kWriteBlockByPage = 102,
  kErasePage = 180,
  kWriteBlock = 182,
  kChangeBaud = 190,
};

}  // namespace kvor::sim
