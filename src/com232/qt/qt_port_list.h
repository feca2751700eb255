// The serial devices present on this machine, for the port picker: what QSerialPortInfo finds,
// the stable names under /dev/serial/by-id, and the program's own ports/COMn links (on Windows
// the native ports QSerialPortInfo finds, with their descriptions).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/serial_port.h"
#include "com232/port_names.h"

namespace kvor::com232 {

// `byIdDir` is /dev/serial/by-id in production; a test gives a folder of its own. A number
// linked in more than one of `linkFolders` is the first one's.
std::vector<PortInfo> ListSerialDevices(const LinkFolders& linkFolders,
                                        const std::filesystem::path& byIdDir);

// What changes when a serial device comes or goes: the names in /dev, the stable names and the
// ports/COMn links with the devices they lead to (on Windows the registry's list of the serial
// ports present). A fraction of a millisecond, where asking the
// system for its serial ports costs tens of milliseconds; the adapter lists afresh only when
// this changed.
std::string DeviceSignature(const LinkFolders& linkFolders, const std::filesystem::path& byIdDir);

}  // namespace kvor::com232
