// Which device a port number names. The connection dialog shows it, the serial layer opens it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/serial_port.h"

namespace kvor::com232 {

inline constexpr int kMaxPortNumber = 255;
// Numbers from here on name no device by the fixed rule; the port picker gives them to the
// devices that rule has no number for (ttyUSB beyond its range, ttyAMA, rfcomm, ...).
inline constexpr int kFirstGivenPort = 97;

// Numbers given to devices (number -> the name it opens), kept in the settings file.
using GivenPorts = std::map<int, std::string>;

// The folders whose COMn links name ports (ports/ beside the program, and the user's own once
// installed: program/file_homes), the first that has a number's link winning.
using LinkFolders = std::vector<std::filesystem::path>;

// The device for port number n on this platform, or an empty string when n names none.
//  Windows: the device `given` holds for n, else the native port "\\.\COMn".
//  Elsewhere: "<folder>/COMn" of the first link folder where that exists (a link to a device, as
//  the simulator makes), else the device `given` holds for n, else /dev/ttyS{n-1} for 1..32,
//  /dev/ttyUSB{n-33} for 33..64, /dev/ttyACM{n-65} for 65..96.
std::string DeviceOf(int port, const LinkFolders& linkFolders, const GivenPorts& given = {});

// The fixed mapping without the ports/ folder, for tests and the dialog (on Windows the native
// port of the number).
std::string StandardDeviceOf(int port);
// Its inverse: the number of /dev/ttyS0, /dev/ttyUSB5, ... (of \\.\COM5 or COM5 on Windows); 0
// for a device it has none for.
int StandardNumberOf(std::string_view device);
// "1" to "255" as written in "COMn" (no sign, no leading zero); 0 for anything else.
int PortNumberOf(std::string_view digits);

// One device of the picker's list with the number that reaches it.
struct NumberedPort {
  int number = 0;
  std::string device;  // what the number opens
  std::string label;   // the picker's row: number, device and what the device says of itself
  bool given = false;  // the number is one of the given ones, not the fixed rule's or a link's
  bool operator==(const NumberedPort&) const = default;
};

// Numbers every listed device, one row per device (its links and stable names with it), lowest
// number first. A device takes the number of its ports/COMn link, else the fixed rule's number
// (unless a link has taken that number for another device), else the number `given` holds for
// one of its names, else the lowest number from kFirstGivenPort on that neither a link nor
// `given` holds. A newly given number opens the device's stable name when it has one, so it
// keeps reaching the same adapter when the system numbers its devices differently.
std::vector<NumberedPort> NumberPorts(const std::vector<PortInfo>& listed, const GivenPorts& given);

// `given` with the numbers of `rows` that are given ones, and without numbers a ports/COMn link
// of `listed` holds now; a device that is away keeps its number for when it comes back.
GivenPorts KeepGivenPorts(GivenPorts given, const std::vector<PortInfo>& listed,
                          const std::vector<NumberedPort>& rows);

}  // namespace kvor::com232
