#include "program/port_search.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/activity.h"
#include "com232/port_names.h"
#include "com232/port_setup.h"
#include "program/connect_dialog.h"
#include "program/sensor_scan.h"

namespace kvor::program {

using app::App;
using gui::Ctl;
using gui::Event;

namespace {

constexpr std::string_view kSearchLabel = "SEARCH";
constexpr std::string_view kStopLabel = "STOP SEARCH";
constexpr int kBaudCount = 5;

// What a row of the sensors found stands for, kept as its value: a serial port at a rate, the
// device server, or a port that was skipped (which a click takes nowhere).
constexpr int kNetworkRow = 1 + (com232::kMaxPortNumber + 1) * kBaudCount;
constexpr int kSkippedRow = -1;

int SerialRow(int port, int baudIndex) {
  return 1 + port * kBaudCount + baudIndex;
}

// The controls a search leaves no room for: they would open or change the port under it.
constexpr Ctl kHeldBack[] = {Ctl::ConnectTryToConnect, Ctl::ConnectChangeBaudRate,
                             Ctl::ConnectAccept};

std::string RateText(int baudIndex) {
  return std::to_string(com232::BaudOf(baudIndex)) + " baud";
}

// The ports the picker lists, each number opening what the picker shows for it, as serial ports;
// with the link type TCP/IP also the address in the dialog, on a number none of them has.
struct Targets {
  std::vector<ScanTarget> list;
  int networkPort = 0;  // the number routed to the device server for the search, or 0
};

Targets TargetsOf(App& app) {
  Targets targets;
  std::set<int> numbers;
  for (const com232::NumberedPort& row :
       com232::NumberPorts(app.ports.ListPorts(), app.Link.GivenPorts)) {
    app.ports.RouteToNetwork(row.number, {}, 0);
    app.ports.NameDevice(row.number, row.given ? row.device : std::string());
    targets.list.push_back({row.number, "COM" + std::to_string(row.number), row.device, false});
    numbers.insert(row.number);
  }
  if (app.ui.GetInt(Ctl::ConnectCommType) == 1) {
    const std::string host = app.ui.GetText(Ctl::ConnectIpAddress);
    const int tcpPort = com232::TcpPortNumber(app.ui.GetText(Ctl::ConnectTcpPort));
    int number = com232::kMaxPortNumber;
    while (number > 0 && (numbers.contains(number) || number == app.Link.ComPort)) --number;
    if (!host.empty() && tcpPort > 0 && number > 0) {
      app.ports.RouteToNetwork(number, host, tcpPort);
      targets.list.push_back({number, host + ":" + std::to_string(tcpPort), {}, true});
      targets.networkPort = number;
    }
  }
  return targets;
}

std::string FoundLabel(const FoundSensor& s) {
  std::string label = s.target.name;
  label += s.target.network ? ": " : " at " + RateText(s.baudIndex) + ": ";
  label += s.family;
  if (!s.target.device.empty()) label += "\n" + s.target.device;
  return label + "\n" + s.firmware;
}

std::string SkippedLabel(const SkippedPort& s) {
  std::string label = s.target.name;
  if (!s.target.device.empty()) label += "  " + s.target.device;
  return label + "\nskipped: " + s.why;
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string SummaryOf(const ScanResult& r) {
  std::string text = r.cancelled ? "Search stopped: " : "Search done: ";
  text += r.found.empty() ? std::string("no sensor found")
                          : Counted(r.found.size(), "sensor found", "sensors found");
  if (r.cancelled && !r.found.empty()) text += " so far";
  if (!r.skipped.empty()) text += ", " + Counted(r.skipped.size(), "port skipped", "ports skipped");
  return text;
}

void ShowFound(App& app, const ScanResult& r) {
  gui::Ui& ui = app.ui;
  ui.ClearItems(Ctl::ConnectFoundList);
  for (const FoundSensor& s : r.found) {
    ui.AddItem(Ctl::ConnectFoundList, FoundLabel(s),
               s.target.network ? kNetworkRow : SerialRow(s.target.port, s.baudIndex));
  }
  for (const SkippedPort& s : r.skipped) {
    ui.AddItem(Ctl::ConnectFoundList, SkippedLabel(s), kSkippedRow);
  }
}

void Say(App& app, std::string_view text) {
  app::SetStatusText(app, text);
  app::ShowLinkStatus(app);
}

void Search(App& app) {
  gui::Ui& ui = app.ui;
  // As TRY TO CONNECT does: a running loop ends first, and the port is closed. The search leaves
  // it closed; DISCARD goes back to the old connection.
  app.StopFlag = app::StopState::Stopped;
  app.pump.ProcessSystemEvents();
  app.ports.Close(app.Link.ComPort);
  app.Link.DialogTried = true;
  app.Link.DiscardAfterSearch = false;

  const app::Running running(app, app::Activity::Search);
  for (Ctl ctl : kHeldBack) ui.SetDimmed(ctl, true);
  ui.SetText(Ctl::ConnectSearch, kStopLabel);
  ui.SetActiveControl(Ctl::ConnectSearch);
  ui.ClearItems(Ctl::ConnectFoundList);

  const Targets targets = TargetsOf(app);
  ScanPlan plan{targets.list, app.Link.SavedBaudIndex, true};
  app.StopFlag = app::StopState::Running;
  const ScanResult result = ScanForSensors(app, plan, [&app](const ScanStep& step) {
    if (app.StopFlag != app::StopState::Running) return false;
    std::string text = "Searching " + step.target.name;
    if (!step.target.network) text += " at " + RateText(step.baudIndex);
    text += " ... " + std::to_string(step.done + 1) + "/" + std::to_string(step.total);
    app.ui.SetText(Ctl::ConnectStatus, text);
    return true;
  });
  app.StopFlag = app::StopState::Stopped;
  if (targets.networkPort != 0) app.ports.RouteToNetwork(targets.networkPort, {}, 0);

  ui.SetText(Ctl::ConnectSearch, kSearchLabel);
  ui.SetDimmed(Ctl::ConnectTryToConnect, false);
  ui.SetDimmed(Ctl::ConnectChangeBaudRate, false);
  ShowFound(app, result);
  Say(app, plan.targets.empty() ? std::string("Search: no port to try") : SummaryOf(result));
}

}  // namespace

bool Searching(const App& app) {
  return app::IsRunning(app, app::Activity::Search);
}

void CC_CBTNSearch(App& app, Event event) {
  switch (event) {
    case Event::LeftClick:
    case Event::KeyPress:
      // Pressing it ends a running loop, or the search itself.
      app.StopFlag = app::StopState::Stopped;
      return;
    case Event::Commit:
      if (Searching(app)) return;
      Search(app);
      if (app.Link.DiscardAfterSearch) {
        app.Link.DiscardAfterSearch = false;
        CC_CBTNDiscardComSetting(app, Event::Commit);
      }
      return;
    default:
      return;
  }
}

void CC_LISTFoundSensors(App& app, Event event) {
  if (event != Event::Commit || Searching(app)) return;
  const int row = app.ui.GetInt(Ctl::ConnectFoundList);
  gui::Ui& ui = app.ui;
  if (row == kNetworkRow) {
    ui.SetInt(Ctl::ConnectCommType, 1);
    app.Link.CommType = 1;
    ShowLinkTypeFields(ui, 1);
    Say(app, "Picked the device server - TRY TO CONNECT");
    return;
  }
  if (row <= 0 || row >= kNetworkRow) return;
  const int port = (row - 1) / kBaudCount;
  const int baudIndex = (row - 1) % kBaudCount;
  ui.SetInt(Ctl::ConnectCommType, 0);
  app.Link.CommType = 0;
  ShowLinkTypeFields(ui, 0);
  ui.SetInt(Ctl::ConnectComPort, port);
  ui.SetInt(Ctl::ConnectBaudRate, baudIndex);
  ShowPortDevice(app);
  Say(app,
      "Picked COM" + std::to_string(port) + " at " + RateText(baudIndex) + " - TRY TO CONNECT");
}

}  // namespace kvor::program
