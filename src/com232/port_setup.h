// Opening the serial port with the fixed settings, and the texts of the open errors.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace kvor::com232 {

// 0 = 9600, 1 = 19200, 2 = 38400, 3 = 57600, 4 = 115200; any other index 19200.
int BaudOf(int baudIndex);

// The status text for a result of opening a port (0 or more: success).
std::string_view OpenErrorText(int result);

// What the system says of a device this user may not open.
struct DeviceAccess {
  std::string group;            // the device's group by name; empty when it has none
  bool groupIsRoot = false;     // the administrators' own group
  bool groupReadWrite = false;  // its members may read and write the device
  bool memberNow = false;       // this program runs with that group already
};
// The remedy after "no permission": joining the device's group only where that grants access
// (the group may read and write it, it is not the administrators' own, and the program does not
// hold it already), else asking the administrator for access to the device.
std::string NoPermissionReason(const DeviceAccess& access);

// Opens the port with the fixed settings and, on success, sets the time-out, flushes, switches
// the handshake off and installs the receive handler. Returns the open result.
int OpenAndConfigure(app::App& app, int port, int baudIndex);

// Shows the port number, opens it (8N1, no handshake, 1.5 s time-out, receive handler for 36
// bytes) and reports the outcome on the status line and in the connection dialog. Returns the
// open result: 0 or more on success, a negative code otherwise. Callers close the port first.
int OpenSerialPort(app::App& app, int port, int baudIndex);

// The link type and address the program's port number leads to, as LinkState holds them: a
// TCP/IP link routes the number to the device server at IpAddress and TcpPortText, RS-232 to the
// serial device, the one the picker gave the number when it did (LinkState::GivenPorts). Takes
// effect at the port's next open.
void RouteLink(app::App& app, int port);
// "host:port" of the TCP/IP link, as the status line names it.
std::string NetworkAddressOf(const app::LinkState& link);
// The TCP port a text names (blanks around it allowed): 1..65535, or 0 for anything else, an
// empty text, a sign, other characters or a number of any length beyond the range.
int TcpPortNumber(std::string_view text);

// The port the program talks to went away while open (a USB adapter pulled).
bool PortLost(const app::App& app);
// Says so plainly on the status line and in the connection dialog: which port, and what to do
// (or, while the program watches for it to come back, that it waits); `during`, when given,
// names what the program was doing ("Port lost (hardware info): COM1 ...").
void ShowPortLost(app::App& app, std::string_view during = {});
// "Port lost", or "Connection lost" on a TCP/IP link: how every text about a lost port begins.
std::string_view PortLostWords(const app::App& app);
// True for a text that begins so.
bool IsPortLostText(std::string_view text);

}  // namespace kvor::com232
