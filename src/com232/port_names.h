// Which device a port number names. The connection dialog shows it, the serial layer opens it.
#pragma once

#include <filesystem>
#include <string>

namespace kvor::com232 {

inline constexpr int kMaxPortNumber = 255;

// The device for port number n on this platform, or an empty string when n names none.
//  Windows: "COMn".
//  Elsewhere: "<programDir>/ports/COMn" when that exists (a link to a device, as the simulator
//  makes), else /dev/ttyS{n-1} for 1..32, /dev/ttyUSB{n-33} for 33..64, /dev/ttyACM{n-65} for
//  65..96.
std::string DeviceOf(int port, const std::filesystem::path& programDir);

// The fixed mapping without the ports/ folder (Linux naming), for tests and the dialog.
std::string StandardDeviceOf(int port);

}  // namespace kvor::com232
