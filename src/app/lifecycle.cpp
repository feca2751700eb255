#include "app/lifecycle.h"

#include "com232/identification.h"
#include "com232/port_setup.h"

namespace kvor::app {

void LoadDefaults(App& app) {
  params::SetDefaults(app.Params);
  app.Link = LinkState{};
  app.Target = TransferTarget::Ram;
  app.ReplyCode = 0;
  app.FrameReady = 0;
  app.StopFlag = 1;
  app.CalibServiceMode = false;

  app.Sensor = com232::SensorIdentity{};
  app.UmScale = 100.0;
  app.UmOffset = 100000.0;

  app.VersionText = "Version 3.18";
  app.BuildText = "Build: 20/Feb/2014";
  app.AppName = "K-VOR-MZ-Vediv";
  app.Branding = 2;

  app.SettingsPath = app.ProgramDir / kSettingsFileName;
  app.RecordPath = app.ProgramDir / kRecordFileName;

  for (int i = 0; i < params::kLinePoints; ++i) {
    app.SampleIndexAxis[i] = i;
    app.VideoXPositions[i] = 4.0 * i;
  }
  params::RefreshVideoThresholdLine(app.Lines, app.Params.A, app.Sensor.VideoMax);
  app.CalibrationWords.fill(0);
}

void Startup(App& app) {
  LoadDefaults(app);
  if (app.Link.CommType == 0 &&
      com232::OpenSerialPort(app, app.Link.ComPort, app.Link.BaudIndex) == 0) {
    com232::ConnectSensor(app, app.Link.ComPort);
  }
}

void CC_PANEL(App& app, gui::Event event) {
  if (event != gui::Event::Close) return;
  if (app.SaveSettings) app.SaveSettings(app);
  app.StopFlag = 1;
  app.pump.Delay(kShutdownPause);
  app.ports.Close(app.Link.ComPort);
  app.ui.Quit();
}

}  // namespace kvor::app
