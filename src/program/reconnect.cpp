#include "program/reconnect.h"

#include <string>
#include <utility>

#include "com232/link_check.h"
#include "com232/port_names.h"
#include "com232/port_setup.h"
#include "live/run_mode.h"
#include "live/video_mode.h"
#include "params/transfer.h"
#include "program/identification.h"
#include "program/lifecycle.h"

namespace kvor::program {

using app::App;

namespace {

constexpr int kReconnectTimer = 2;

bool Network(const App& app) {
  return app.Link.CommType == 1;
}

std::string NameOf(const App& app) {
  return Network(app) ? com232::NetworkAddressOf(app.Link)
                      : "COM" + std::to_string(app.Link.ComPort);
}

void Say(App& app, const std::string& text) {
  app::SetStatusText(app, text);
  app::ShowLinkStatus(app);
}

// The device the port had open is listed again, and the number still names it.
bool DeviceBack(App& app) {
  const std::string& lost = app.Link.OpenedDevice;
  if (lost.empty()) return false;
  const std::string now =
      com232::DeviceOf(app.Link.ComPort, app.Files.PortLinkDirs, app.Link.GivenPorts);
  if (now != lost) return false;  // another device took the number meanwhile (or none has it)
  for (const com232::PortInfo& p : app.ports.ListPorts()) {
    if (p.device == lost || p.systemDevice == lost) return true;
  }
  return false;
}

// The watch ends; whether the operator declined it stays.
void EndWatch(App& app) {
  app.Link.Watch = {.declined = app.Link.Watch.declined};
  app.pump.StopTimer(kReconnectTimer);
}

// The connect sequence on the port as it is now; true when a sensor of ours answered. A port
// that opens but has no sensor of ours behind it is closed again.
bool TryConnect(App& app) {
  const int port = app.Link.ComPort;
  app.ports.Close(port);
  if (com232::OpenSerialPort(app, port, app.Link.BaudIndex) != 0) return false;
  const bool accepted = ConnectSensor(app, port, OnNoEcho::Report).accepted;
  ApplyUiState(app);
  if (!accepted && !com232::PortLost(app)) app.ports.Close(port);
  return accepted;
}

// Back: what was running when the link went is taken up again.
void Resume(App& app) {
  const app::Interrupted what = std::exchange(app.Link.LostDuring, app::Interrupted::Nothing);
  EndWatch(app);
  const std::string back = "Reconnected: " + NameOf(app);
  switch (what) {
    case app::Interrupted::RunMode:
      live::RunMeasurementLoop(app, back + " - Line Ok!");
      return;
    case app::Interrupted::VideoMode:
      params::SetTransferTarget(app, app::TransferTarget::Ram);
      live::VideoModeLoop(app, back + " - Line Ok!");
      return;
    case app::Interrupted::Recording:
      Say(app, back + " - recording not resumed");
      return;
    case app::Interrupted::XFlashWrite:
      Say(app, back + " - X-FLASH table incomplete: write it again!");
      return;
    case app::Interrupted::Nothing:
      Say(app, back);
      return;
  }
}

void LookAgain(App& app) {
  // Never inside another callback's wait or popup (its own tries' waits included), nor beside a
  // long operation: next time.
  if (app.Nesting > 0 || app.Activities != 0) return;
  app::ReconnectWatch& watch = app.Link.Watch;
  if (!watch.watching) {  // the operator took over (Stop clears the watch where it stands)
    EndWatch(app);
    return;
  }
  if (app.ports.IsOpen(app.Link.ComPort)) {  // the operator's Run, Video or dialog reopened it
    EndWatch(app);
    return;
  }
  const app::Nested nested(app);

  if (Network(app)) {
    if (watch.wait > 0) {
      --watch.wait;
      return;
    }
    if (TryConnect(app)) return Resume(app);
    if (++watch.tries >= kNetworkTries) {
      EndWatch(app);
      Say(app, std::string(com232::PortLostWords(app)) + ": " + NameOf(app) +
                   " - not back, press CONNECT");
      return;
    }
    watch.wait = kLooksBetweenTries - 1;
    com232::ShowPortLost(app);
    return;
  }

  if (!DeviceBack(app)) {
    watch.away = true;
    return;
  }
  if (watch.away) watch = {.watching = true};
  // A device that is back is tried at once, and again a few times while no sensor answers (it
  // may still be starting up); then it has to go and come back first. An open that fails writes
  // nothing and costs a try all the same.
  if (watch.tries >= kTriesWhilePresent) return;
  if (watch.wait > 0) {
    --watch.wait;
    return;
  }
  if (TryConnect(app)) return Resume(app);
  ++watch.tries;
  watch.wait = kLooksBetweenTries - 1;
  Say(app, "No sensor answers on " + NameOf(app) + " - waiting for it to come back ...");
}

}  // namespace

void StartReconnectWatch(App& app) {
  const app::ReconnectWatch& watch = app.Link.Watch;
  if (!app.Link.AutoReconnect || watch.watching || watch.declined) return;
  // The device a serial port lost is tried once it is listed again.
  app.Link.Watch = {.watching = true, .away = true};
  app.pump.StartTimer(kReconnectTimer, kReconnectLookSeconds, [&app] { LookAgain(app); });
}

void StopReconnectWatch(App& app) {
  const bool watching = app.Link.Watch.watching;
  EndWatch(app);
  // A click with nothing lost declines nothing: a loss after it is watched for.
  if (watching || com232::PortLost(app)) app.Link.Watch.declined = true;
  app.Link.LostDuring = app::Interrupted::Nothing;
  if (watching && com232::PortLost(app)) com232::ShowPortLost(app);
}

}  // namespace kvor::program
