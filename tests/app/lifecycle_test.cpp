#include "app/lifecycle.h"

#include <gtest/gtest.h>

#include "support/link_fixture.h"

namespace kvor::app {
namespace {

class Lifecycle : public test::LinkFixture {};

TEST_F(Lifecycle, StartWithoutSettingsOpensCom1At19200AndChecksTheLine) {
  Startup(app);
  ASSERT_FALSE(ports.Opens().empty());
  EXPECT_EQ(ports.Opens().front().port, 1);
  EXPECT_EQ(ports.Opens().front().baud, 19200);
  EXPECT_EQ(ReceivedCodes(), (std::vector<int>{0, 5}));
  EXPECT_EQ(ui.StatusLine(), "Echo Check - Line Ok!");
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), "Echo Check - Line Ok!");
  const auto& history = ui.StatusHistory();
  EXPECT_NE(std::find(history.begin(), history.end(), "Writing RS-232 dummy frame ok!"),
            history.end());
}

TEST_F(Lifecycle, APortThatCannotOpenIsReportedAndNoFrameIsSent) {
  app.ProgramDir = "/nonexistent";
  sensor.Vanish();
  Startup(app);
  EXPECT_EQ(ui.StatusLine(), "Cannot open port");
  EXPECT_TRUE(sensor.FrameLog().empty());
}

TEST_F(Lifecycle, DefaultsAreTheStartUpValues) {
  app.StopFlag = 0;
  app.Link.ComPort = 9;
  LoadDefaults(app);
  EXPECT_EQ(app.StopFlag, 1);
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(app.Link.BaudIndex, 1);
  EXPECT_EQ(app.Params.CommandWord, 1);
  EXPECT_EQ(app.Sensor.PixelCount, 4096);
  EXPECT_EQ(app.Sensor.VideoMax, 255);
  EXPECT_EQ(app.Lines.VideoThresholdLine[0], 63);
  EXPECT_EQ(app.Lines.VideoThresholdLine[255], 63);
  EXPECT_EQ(app.VideoXPositions[255], 1020.0);
  EXPECT_EQ(app.SampleIndexAxis[255], 255.0);
  EXPECT_EQ(app.SettingsPath.filename(), "MZ-Vediv.ini");
  EXPECT_EQ(app.RecordPath.filename(), "RECORD.DAT");
  EXPECT_EQ(app.VersionText, "Version 3.18");
}

TEST_F(Lifecycle, CloseWritesSettingsFirstThenStopsWaitsClosesAndQuits) {
  Startup(app);
  app.StopFlag = 0;  // as while run mode is active
  bool portOpenWhenSaving = false;
  int stopFlagWhenSaving = -1;
  app.SaveSettings = [&](App& a) {
    portOpenWhenSaving = ports.IsOpen(a.Link.ComPort);
    stopFlagWhenSaving = a.StopFlag;
  };
  const double before = pump.Timer();
  CC_PANEL(app, gui::Event::Close);
  EXPECT_TRUE(portOpenWhenSaving);
  EXPECT_EQ(stopFlagWhenSaving, 0);
  EXPECT_EQ(app.StopFlag, 1);
  EXPECT_DOUBLE_EQ(pump.Timer() - before, 0.2);
  EXPECT_FALSE(ports.IsOpen(1));
  EXPECT_TRUE(ui.QuitCalled());
}

TEST_F(Lifecycle, OtherPanelEventsDoNotClose) {
  Startup(app);
  CC_PANEL(app, gui::Event::Resize);
  EXPECT_TRUE(ports.IsOpen(1));
  EXPECT_FALSE(ui.QuitCalled());
}

}  // namespace
}  // namespace kvor::app
