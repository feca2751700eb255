#include "program/lifecycle.h"

#include "app/clock_text.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "calib/calib_panel.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "gui/branding.h"
#include "gui/dimming.h"
#include "gui/navigation.h"
#include "gui/ring_items.h"
#include "params/panel_binding.h"
#include "program/app_settings.h"
#include "program/file_homes.h"
#include "program/identification.h"
#include "program/line_trace_file.h"
#include "program/reconnect.h"
#include "recorder/recorder_file.h"

namespace kvor::program {

using wire::Field;
using wire::ParameterSet;

using app::App;
using app::LinkState;
using app::TransferTarget;

namespace {

using gui::Ctl;

void PrepareLineGraph(App& app) {
  const ParameterSet& a = app.Params.A;
  const double teach = a.Get(Field::TeachValue);
  gui::Ui& ui = app.ui;
  ui.DeletePlots(gui::Graph::LineGraph);
  ui.SetCursor(gui::Graph::LineGraph, gui::kTeachCursor, teach, 1.0);
  ui.SetCursor(gui::Graph::LineGraph, gui::kEvalBeginCursor, a.Get(Field::EvalBegin), 1.0);
  ui.SetCursor(gui::Graph::LineGraph, gui::kEvalEndCursor, a.Get(Field::EvalEnd), 1.0);
  ui.PlotRectangle(gui::Graph::LineGraph, teach - a.Get(Field::LowerTolerance), 0.0,
                   teach + a.Get(Field::UpperTolerance), 0.25, gui::kGreen, gui::kGreen);
}

}  // namespace

void LoadDefaults(App& app) {
  wire::SetDefaults(app.Params);
  // The panels start with the default set on show, so a first start without a sensor or a
  // settings file shows the same values the graph is drawn from, not the forms' own zeros.
  params::ShowParameterSetA(app);
  app.Link = LinkState{};
  app.ui.SetInt(Ctl::ConnectCommType, app.Link.CommType);
  app.ui.SetInt(Ctl::ConnectComPort, app.Link.ComPort);
  app.ui.SetInt(Ctl::ConnectBaudRate, app.Link.BaudIndex);
  app.Target = TransferTarget::Ram;
  com232::ForgetReply(app);
  app.StopFlag = app::StopState::Stopped;
  calib::SetServiceMode(app, false);

  app.Sensor = wire::SensorIdentity{};
  app.Profile = wire::SensorProfile{};
  app.Live.UmScale = 100.0;
  app.Live.UmOffset = 100000.0;

  app.About.VersionText = kVersionText;
  app.About.BuildText = kBuildText;
  app.About.AppName = kAppName;
  app.About.Branding = gui::kBuiltBranding;
  gui::ApplyBranding(app, app.About.Branding);

  const FileHomes homes = ChooseFileHomes(
      app.Files.ProgramDir, FolderWritable(app.Files.ProgramDir), UserFoldersFromEnvironment());
  if (homes.settingsDir != app.Files.ProgramDir) {
    // The settings are written at the end; their folder must be there by then.
    std::error_code ec;
    std::filesystem::create_directories(homes.settingsDir, ec);
    std::filesystem::create_directories(homes.documentsDir, ec);
  }
  app.Files.DocumentsDir = homes.documentsDir;
  app.Files.PortLinkDirs = homes.portLinkDirs;
  app.Files.SettingsPath = homes.settingsDir / kSettingsFileName;
  program::ReadSettingsFile(app, app.Files.SettingsPath);

  app.Files.RecordPath = app.Files.DocumentsDir / recorder::kRecordFileName;
  app.ui.SetText(Ctl::RecFileName, app.Files.RecordPath.string());
  app.ui.SetText(Ctl::RecDate, app::DateText());

  PrepareLineGraph(app);

  for (int i = 0; i < wire::kLinePoints; ++i) {
    app.Live.SampleIndexAxis[i] = i;
    app.Live.VideoXPositions[i] = 4.0 * i;
  }
  // The set on show drew the lines; drawn again for the sensor as it now stands.
  params::DrawLines(app, app.Live.Lines.source);
  app.Calib.CalibrationWords.fill(0);
  app.Calib.CalibrationLoaded = false;
}

void ApplyUiState(App& app) {
  gui::Ui& ui = app.ui;

  const bool potiTolerance = gui::HardwareModeDimsTolerances(ui.GetInt(Ctl::Para1HardwareMode));
  if (!potiTolerance) {
    gui::SetToleranceFieldsDimmed(ui, false);
  } else if (app.Profile.potentiometerTolerance) {
    gui::SetToleranceFieldsDimmed(ui, true);
  }

  const int powerMode = ui.GetInt(Ctl::Para2PowerMode);
  ui.SetDimmed(Ctl::Para2Power, gui::PowerModeDimsPower(powerMode));
  ui.SetDimmed(Ctl::Para2IntegrationTime, powerMode == gui::kPowerDynamicIntegrationTime ||
                                              !app.Profile.offersIntegrationTime);

  gui::SetAnalogGroupVisible(ui, ui.GetInt(Ctl::Para1AnalogMode) != 0);

  ui.Move(Ctl::MainHelp1, 10, 110);
  ui.Move(Ctl::MainHelp2, 10, 110);
  ui.SetVisible(Ctl::MainHelp1, false);
  ui.SetVisible(Ctl::MainHelp2, false);
  ui.SetText(Ctl::MainHelp1, "HELPTEXT1");
  ui.SetText(Ctl::MainHelp2, "HELPTEXT2");

  ui.SetBackColor(Ctl::ConnectIpAddress, 0xE0E0E0);
}

void InstallProgramHooks(App& app) {
  app.Reconnect = ReconnectLostPort;
  app.WatchLostPort = StartReconnectWatch;
  app.ports.SetLostHandler([&app](int port) { OnPortLost(app, port); });
}

void OnPortLost(App& app, int port) {
  if (port != app.Link.ComPort) return;
  // The layer tells from its event loop, which may be after the operation that met the loss has
  // said so in its own words (which step, what is left to do): those stay, and the watch for the
  // port to come back starts all the same (showing the loss starts it too).
  if (com232::IsPortLostText(app.ui.GetText(Ctl::MainStatusLine))) {
    StartReconnectWatch(app);
  } else {
    com232::ShowPortLost(app);
  }
}

bool ReconnectLostPort(App& app) {
  const int port = app.Link.ComPort;
  StopReconnectWatch(app);  // the operator's click takes over
  app.ports.Close(port);
  if (com232::OpenSerialPort(app, port, app.Link.BaudIndex) != 0) return false;
  const bool accepted = ConnectSensor(app, port, OnNoEcho::Report).accepted;
  ApplyUiState(app);
  return accepted;
}

app::Result StartupWindow(App& app) {
  InstallProgramHooks(app);
  gui::InitRingItems(app.ui);
  LoadDefaults(app);
  // The trace begins before the first frame: the command line's, else the settings file's.
  std::filesystem::path trace = app.Files.TracePath;
  if (trace.empty() && app.Files.TraceSetting && !app.Files.TraceSetting->empty()) {
    trace = app.Files.DocumentsDir / std::filesystem::path(*app.Files.TraceSetting);
  }
  app::Result traced = trace.empty() ? app::Result::Answered() : StartLineTrace(app, trace);
  ApplyUiState(app);

  gui::Ui& ui = app.ui;
  gui::PlacePanels(ui);
  for (gui::Panel p : {gui::Panel::Para2, gui::Panel::Recorder, gui::Panel::Calib}) {
    ui.ShowPanel(p, false);
  }
  ui.ShowPanel(gui::Panel::Main, true);
  ui.ShowPanel(gui::Panel::Para1, true);
  ui.SetInt(Ctl::MainTabPara1, 1);
  ui.SetActiveControl(Ctl::MainStop);
  app::ShowOnStatusLine(app, kConnectingText);
  return traced;
}

void ConnectAtStartup(App& app, const app::Result& traced) {
  // The remembered link type decides: a serial port, or the device server's TCP connection.
  // The connection dialog stays as the connect sequence leaves it (open when the echo failed).
  {
    const app::Nested connecting(app);
    if (com232::OpenSerialPort(app, app.Link.ComPort, app.Link.BaudIndex) == 0) {
      program::ConnectSensor(app, app.Link.ComPort);
    }
  }
  ApplyUiState(app);
  // Asked for and not to be had: the operator hears of it once the sensor is connected.
  if (!traced.ok()) app::ShowOnStatusLine(app, LineTraceFailureText(traced.path, traced.reason));
}

void Startup(App& app) {
  const app::Result traced = StartupWindow(app);
  ConnectAtStartup(app, traced);
}

void CC_PANEL(App& app, gui::Event event) {
  if (event != gui::Event::Close) return;
  program::WriteSettingsFile(app, app.Files.SettingsPath);
  // A loop still running ends on the flag once the port is gone.
  app.StopFlag = app::StopState::Stopped;
  app.pump.Delay(kShutdownPause);
  app.ports.Close(app.Link.ComPort);
  StopLineTrace(app);
  app.ui.Quit();
}

}  // namespace kvor::program
