#include "program/connect_dialog.h"

#include "com232/port_names.h"
#include "com232/port_setup.h"
#include "program/app_settings.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "program/port_search.h"
#include "program/reconnect.h"

namespace kvor::program {

using app::App;
using gui::Ctl;
using gui::Event;
using gui::Panel;
using gui::Ui;

namespace {

constexpr std::size_t kIpAddressMax = 256;
constexpr std::size_t kTcpPortTextMax = 32;

// The port picker looks for adapters plugged in or out this often while the dialog shows.
constexpr int kPortListTimer = 1;
constexpr double kPortListSeconds = 1.0;

// The dialog's buttons and the connect toggle: pressing one down ends any running loop before its
// commit comes. True for the commit, which the caller handles.
bool Committed(app::App& app, Event event) {
  if (event == Event::LeftClick) app.StopFlag = app::StopState::Stopped;
  return event == Event::Commit;
}

void CloseDialog(app::App& app) {
  StopPortWatch(app);
  app.ui.SetVisible(Ctl::ConnectHelp, false);
  app.ui.SetInt(Ctl::MainConnect, 0);
  app.ui.ShowPanel(Panel::Connect, false);
}

}  // namespace

void ShowLinkTypeFields(Ui& ui, int commType) {
  const bool serial = commType == 0;
  ui.SetVisible(Ctl::ConnectComPort, serial);
  ui.SetVisible(Ctl::ConnectDevice, serial);
  ui.SetVisible(Ctl::ConnectPortList, serial);
  // A device server's serial speed is set on the server itself, so TCP/IP offers no baud rate.
  ui.SetVisible(Ctl::ConnectBaudRate, serial);
  ui.SetVisible(Ctl::ConnectChangeBaudRate, serial);
  ui.SetVisible(Ctl::ConnectIpAddress, !serial);
  ui.SetVisible(Ctl::ConnectTcpPort, !serial);
}

void SaveDialogValues(app::App& app) {
  const Ui& ui = app.ui;
  app::LinkState& link = app.Link;
  link.SavedCommType = ui.GetInt(Ctl::ConnectCommType);
  link.SavedComPort = ui.GetInt(Ctl::ConnectComPort);
  link.SavedBaudIndex = ui.GetInt(Ctl::ConnectBaudRate);
  link.SavedIpAddress = ui.GetText(Ctl::ConnectIpAddress);
  link.SavedTcpPortText = ui.GetText(Ctl::ConnectTcpPort);
  link.TcpPort = com232::TcpPortNumber(link.SavedTcpPortText);
  link.DialogTried = false;
}

void ShowPortDevice(app::App& app) {
  const int port = app.ui.GetInt(Ctl::ConnectComPort);
  const std::string device = com232::DeviceOf(port, app.Files.PortLinkDirs, app.Link.GivenPorts);
  app.ui.SetText(Ctl::ConnectDevice, device.empty() ? "no such port" : device);
  // The picker's row for that number, or none.
  if (app.ui.GetInt(Ctl::ConnectPortList) != port) app.ui.SetInt(Ctl::ConnectPortList, port);
}

void ShowPortList(app::App& app) {
  Ui& ui = app.ui;
  const std::vector<com232::PortInfo> listed = app.ports.ListPorts();
  const std::vector<com232::NumberedPort> rows = com232::NumberPorts(listed, app.Link.GivenPorts);
  app.Link.GivenPorts = com232::KeepGivenPorts(std::move(app.Link.GivenPorts), listed, rows);
  // Rebuilt only when something changed, so the list does not jump under the operator's hand.
  bool same = ui.ItemCount(Ctl::ConnectPortList) == static_cast<int>(rows.size());
  for (std::size_t i = 0; same && i < rows.size(); ++i) {
    same = ui.ItemLabel(Ctl::ConnectPortList, static_cast<int>(i)) == rows[i].label;
  }
  if (!same) {
    ui.ClearItems(Ctl::ConnectPortList);
    for (const com232::NumberedPort& row : rows) {
      ui.AddItem(Ctl::ConnectPortList, row.label, row.number);
    }
  }
  ShowPortDevice(app);
}

void StartPortWatch(app::App& app) {
  ShowPortList(app);
  app.pump.StartTimer(kPortListTimer, kPortListSeconds, [&app] { ShowPortList(app); });
}

void StopPortWatch(app::App& app) {
  app.pump.StopTimer(kPortListTimer);
}

void CC_TOGGBTNConnect(app::App& app, Event event) {
  Ui& ui = app.ui;
  // CONNECT takes over from the program's own watch for a lost port.
  if (event == Event::LeftClick) StopReconnectWatch(app);
  if (!Committed(app, event)) return;
  const int pressed = ui.GetInt(Ctl::MainConnect);
  ui.SetInt(Ctl::MainConnect, 1);  // clicking the pressed toggle does not release it
  if (pressed == 0) return;

  SaveDialogValues(app);
  ShowLinkTypeFields(ui, app.Link.SavedCommType);
  StartPortWatch(app);
  ui.SetDimmed(Ctl::ConnectAccept, true);
  ui.SetDimmed(Ctl::ConnectDiscard, false);
  ui.ShowPanel(Panel::Connect, true);
}

void CC_DROPCommType(app::App& app, Event event) {
  if (event != Event::Commit) return;
  app.Link.CommType = app.ui.GetInt(Ctl::ConnectCommType);
  ShowLinkTypeFields(app.ui, app.Link.CommType);
}

void CC_NUMrs232comport(app::App& app, Event event) {
  if (event == Event::ValueChanged || event == Event::Commit) ShowPortDevice(app);
}

void CC_LISTComPorts(app::App& app, Event event) {
  if (event != Event::Commit) return;
  const int port = app.ui.GetInt(Ctl::ConnectPortList);
  if (port < 1 || port > com232::kMaxPortNumber) return;
  app.ui.SetInt(Ctl::ConnectComPort, port);
  ShowPortDevice(app);
}

void CC_EDITIpAdress(app::App&, Event) {}

void CC_CBTNTryToConnect(app::App& app, Event event) {
  Ui& ui = app.ui;
  if (!Committed(app, event) || Searching(app)) return;

  app.StopFlag = app::StopState::Stopped;
  app.pump.ProcessSystemEvents();
  // The copies taken when the dialog opened stay what discard goes back to, however many
  // ports are tried meanwhile.
  app.ports.Close(app.Link.ComPort);
  app::LinkState& link = app.Link;
  link.DialogTried = true;
  link.CommType = ui.GetInt(Ctl::ConnectCommType);
  link.ComPort = ui.GetInt(Ctl::ConnectComPort);
  link.BaudIndex = ui.GetInt(Ctl::ConnectBaudRate);
  link.IpAddress = ui.GetText(Ctl::ConnectIpAddress).substr(0, kIpAddressMax);
  link.TcpPortText = ui.GetText(Ctl::ConnectTcpPort).substr(0, kTcpPortTextMax);
  link.TcpPort = com232::TcpPortNumber(link.TcpPortText);
  const std::string opening = link.CommType == 1
                                  ? "Connecting to " + com232::NetworkAddressOf(link) + " ..."
                                  : std::string("Init RS-232-COM-Port ...");
  ui.SetText(Ctl::ConnectStatus, opening);
  app::ShowOnStatusLine(app, opening);
  if (com232::OpenSerialPort(app, app.Link.ComPort, app.Link.BaudIndex) < 0) {
    ui.SetDimmed(Ctl::ConnectAccept, true);
    return;
  }
  program::ConnectSensor(app, app.Link.ComPort);
  ui.SetDimmed(Ctl::ConnectAccept, false);
  program::ApplyUiState(app);
}

void CC_CBTNAcceptComSetting(app::App& app, Event event) {
  Ui& ui = app.ui;
  if (!Committed(app, event) || Searching(app)) return;
  app::LinkState& link = app.Link;
  link.CommType = link.SavedCommType = ui.GetInt(Ctl::ConnectCommType);
  link.ComPort = link.SavedComPort = ui.GetInt(Ctl::ConnectComPort);
  link.BaudIndex = link.SavedBaudIndex = ui.GetInt(Ctl::ConnectBaudRate);
  link.IpAddress = ui.GetText(Ctl::ConnectIpAddress).substr(0, kIpAddressMax);
  link.TcpPortText = ui.GetText(Ctl::ConnectTcpPort).substr(0, kTcpPortTextMax);
  link.SavedIpAddress = link.IpAddress;
  link.SavedTcpPortText = link.TcpPortText;
  link.TcpPort = com232::TcpPortNumber(link.TcpPortText);
  link.DialogTried = false;
  program::WriteSettingsFile(app, app.Files.SettingsPath);
  CloseDialog(app);
  // Accept is offered after a good try, but a TCP connection may have dropped since: accepting
  // a device server means talking to it.
  if (link.CommType == 1 && !app.ports.IsOpen(link.ComPort)) {
    if (com232::OpenSerialPort(app, link.ComPort, link.BaudIndex) == 0) {
      program::ConnectSensor(app, link.ComPort, OnNoEcho::Report);
      program::ApplyUiState(app);
    }
  }
}

void CC_CBTNDiscardComSetting(app::App& app, Event event) {
  Ui& ui = app.ui;
  if (!Committed(app, event)) return;
  // The search under way stops at its next try (the press stopped it) and discards then.
  if (Searching(app)) {
    app.Link.DiscardAfterSearch = true;
    return;
  }
  app::LinkState& link = app.Link;
  const bool reopen = link.DialogTried;
  const int triedPort = link.ComPort;
  link.CommType = link.SavedCommType;
  link.ComPort = link.SavedComPort;
  link.BaudIndex = link.SavedBaudIndex;
  link.IpAddress = link.SavedIpAddress;
  link.TcpPortText = link.SavedTcpPortText;
  link.TcpPort = com232::TcpPortNumber(link.TcpPortText);
  link.DialogTried = false;
  ui.SetInt(Ctl::ConnectCommType, link.CommType);
  ui.SetInt(Ctl::ConnectComPort, link.ComPort);
  ui.SetInt(Ctl::ConnectBaudRate, link.BaudIndex);
  ui.SetText(Ctl::ConnectIpAddress, link.IpAddress);
  ui.SetText(Ctl::ConnectTcpPort, link.TcpPortText);
  ui.SetDimmed(Ctl::ConnectAccept, true);
  CloseDialog(app);
  // A try may have left another port open, or none: go back to the old connection, so the open
  // port is the one the program names.
  if (reopen) {
    app.ports.Close(triedPort);
    if (com232::OpenSerialPort(app, link.ComPort, link.BaudIndex) == 0) {
      program::ConnectSensor(app, link.ComPort, OnNoEcho::Report);
      program::ApplyUiState(app);
    }
  }
}

}  // namespace kvor::program
