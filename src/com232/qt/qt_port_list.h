// The serial devices present on this machine, for the port picker: what QSerialPortInfo finds,
// the stable names under /dev/serial/by-id, and the program's own ports/COMn links.
#pragma once

#include <filesystem>
#include <vector>

#include "app/serial_port.h"

namespace kvor::com232 {

// `byIdDir` is /dev/serial/by-id in production; a test gives a folder of its own.
std::vector<PortInfo> ListSerialDevices(const std::filesystem::path& programDir,
                                        const std::filesystem::path& byIdDir);

}  // namespace kvor::com232
