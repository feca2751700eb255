#include "com232/port_setup.h"

#include <array>
#include <string>

#include "com232/port_names.h"
#include "com232/receive.h"

namespace kvor::com232 {

namespace {
constexpr std::array<int, 5> kBauds = {9600, 19200, 38400, 57600, 115200};

struct OpenError {
  int code;
  std::string_view text;
};
constexpr std::array<OpenError, 8> kOpenErrors = {{
    {kPortSystemError, "Unknown system error"},
    {kPortInvalidNumber, "Invalid port number"},
    {kPortNotOpen, "Port is not open"},
    {kPortIoError, "Unknown I/0 error"},
    {kPortNotFound, "No serial port found"},
    {kPortCannotOpen, "Cannot open port"},
    {kPortInvalidParameter, "Invalid parameter"},
    {kPortTimeout, "Timeout"},
}};
}  // namespace

int BaudOf(int baudIndex) {
  return baudIndex >= 0 && baudIndex < static_cast<int>(kBauds.size()) ? kBauds[baudIndex] : 19200;
}

std::string_view OpenErrorText(int result) {
  if (result >= 0) return "RS232-Init successful!";
  for (const auto& e : kOpenErrors) {
    if (e.code == result) return e.text;
  }
  return "RS-232 error!";
}

std::string NoPermissionReason(const DeviceAccess& access) {
  const bool joining =
      !access.group.empty() && !access.groupIsRoot && access.groupReadWrite && !access.memberNow;
  if (joining) return "no permission; add user to group " + access.group + ", log in again";
  // A udev rule gives the user (or a group of the administrator's choosing) the device.
  return "no permission; ask the administrator for a udev rule";
}

int OpenAndConfigure(app::App& app, int port, int baudIndex) {
  const int result = app.ports.Open(port, BaudOf(baudIndex));
  if (result >= 0) {
    app.Line.Pending = {};  // a freshly opened line has nothing on its way
    app.ports.SetTimeout(port, app::kReplyTimeout);
    FlushInput(app, port);
    app.ports.FlushOut(port);
    app.ports.SetCtsMode(port, false);
    InstallReceiveHandler(app, port);
    FlushInput(app, port);
    app.ports.FlushOut(port);
  }
  return result;
}

std::string NetworkAddressOf(const app::LinkState& link) {
  return link.IpAddress + ":" + std::to_string(TcpPortNumber(link.TcpPortText));
}

int TcpPortNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

void RouteLink(app::App& app, int port) {
  const bool network = app.Link.CommType == 1;
  if (network) {
    app.Link.NetworkPorts.insert(port);
  } else {
    app.Link.NetworkPorts.erase(port);
  }
  app.ports.RouteToNetwork(port, network ? app.Link.IpAddress : std::string(),
                           network ? TcpPortNumber(app.Link.TcpPortText) : 0);
  // A number the picker gave a device opens that device, unless a ports/COMn link has taken the
  // number since; every other number opens what the fixed rule names.
  const std::string device = DeviceOf(port, app.Files.PortLinkDirs, app.Link.GivenPorts);
  const auto given = app.Link.GivenPorts.find(port);
  const bool named = given != app.Link.GivenPorts.end() && given->second == device;
  app.ports.NameDevice(port, named ? device : std::string());
  if (port == app.Link.ComPort) app.Link.OpenedDevice = network ? std::string() : device;
}

int OpenSerialPort(app::App& app, int port, int baudIndex) {
  app.ui[gui::Ctl::MainComPort].SetInt(port);
  RouteLink(app, port);
  const int result = OpenAndConfigure(app, port, baudIndex);
  std::string text(OpenErrorText(result));
  if (result >= 0 && app.Link.CommType == 1) text = "Connected to " + NetworkAddressOf(app.Link);
  // A port that opens is the operator's own again: its loss is watched for, as ever.
  if (result >= 0) app.Link.Watch.declined = false;
  // The fixed text says what failed; the layer's reason says why (and what to do about it).
  if (const std::string reason = app.ports.FailureReason(port); result < 0 && !reason.empty()) {
    text += ": " + reason;
  }
  app::SetStatusText(app, text);
  app::ShowLinkStatus(app);
  return result;
}

bool PortLost(const app::App& app) {
  return app.ports.IsLost(app.Link.ComPort);
}

namespace {
constexpr std::string_view kPortLost = "Port lost";
constexpr std::string_view kConnectionLost = "Connection lost";
}  // namespace

std::string_view PortLostWords(const app::App& app) {
  return app.Link.CommType == 1 ? kConnectionLost : kPortLost;
}

void ShowPortLost(app::App& app, std::string_view during) {
  app::ShowValuesStale(app, true);
  const std::string lost =
      std::string(PortLostWords(app)) + (during.empty() ? "" : " (" + std::string(during) + ")");
  // While the program waits for the port to come back, that is what it says; else what to do.
  const app::ReconnectWatch& watch = app.Link.Watch;
  if (app.Link.AutoReconnect && !watch.watching && !watch.declined && app.WatchLostPort) {
    app.WatchLostPort(app);
  }
  const bool watching = watch.watching;
  if (app.Link.CommType == 1) {
    // The layer's reason names the address; without one, the address is named here.
    std::string reason = app.ports.FailureReason(app.Link.ComPort);
    if (reason.empty()) reason = NetworkAddressOf(app.Link);
    app::SetStatusText(app,
                       lost + ": " + reason + (watching ? " - retrying ..." : " - press CONNECT"));
  } else {
    // Naming what it was doing leaves the words of a shorter advice within the status text.
    const char* advice = watching         ? " - waiting for it to come back ..."
                         : during.empty() ? " - check the cable, then press CONNECT"
                                          : " - check the cable, press CONNECT";
    app::SetStatusText(app, lost + ": COM" + std::to_string(app.Link.ComPort) + advice);
  }
  app::ShowLinkStatus(app);
}

bool IsPortLostText(std::string_view text) {
  return text.starts_with(kPortLost) || text.starts_with(kConnectionLost);
}

}  // namespace kvor::com232
