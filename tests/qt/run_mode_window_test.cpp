// Run mode and video mode through the real window, the QSerialPort adapter and the Qt event pump,
// against kvor-mz-sim on a pseudo-terminal.
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "gui/ring_items.h"
#include "program/dispatch.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using gui::Ctl;
using gui::Graph;

class LiveWindow : public ::testing::Test, protected test::WindowRig {
 protected:
  LiveWindow() : WindowRig("live_window") { window.show(); }
  // Connects to a simulator on COM`com` whose object stands still.
  void Connect(int com, std::vector<std::string> simOptions = {}) {
    simOptions.insert(simOptions.begin(), "--still");
    sim = std::make_unique<test::SimProcess>(dir, com, simOptions);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    gui::InitRingItems(ui);
    program::LoadDefaults(app);
    app.Link.ComPort = com;
    ASSERT_EQ(com232::OpenSerialPort(app, com, 1), 0) << ui.GetText(Ctl::MainStatusLine);
    program::ConnectSensor(app, com);
    ASSERT_FALSE(ui.IsDimmed(Ctl::MainRun)) << ui.GetText(Ctl::MainStatusLine);
  }

  // Presses Run and clicks Stop once `replies` more replies have come in; true when run mode was
  // still running then. A run that stalls is stopped after `giveUpMs`, so it cannot hang the test.
  bool RunForReplies(std::uint32_t replies, int giveUpMs = 20000) {
    const std::uint32_t until = app.Line.RepliesReceived + replies;
    bool stopped = false;
    bool runningAtStop = false;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
      if (app.Line.RepliesReceived < until && elapsed.elapsed() < giveUpMs) return;
      poll.stop();
      runningAtStop = app.StopFlag == app::StopState::Running;
      test::LeftClick(ui.WidgetOf(Ctl::MainStop));
      stopped = true;
    });
    poll.start(5);
    test::LeftClick(ui.WidgetOf(Ctl::MainRun));
    while (!stopped || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return runningAtStop;
  }

  // Presses Run and stops the simulator (its terminal goes away) 0.6 s later; returns once the
  // loop has ended and the loss was told.
  void RunUntilPulled() {
    bool pulled = false;
    QTimer::singleShot(600, &window, [this, &pulled] {
      sim->Stop();
      pulled = true;
    });
    test::LeftClick(ui.WidgetOf(Ctl::MainRun));
    while (!pulled || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  std::unique_ptr<test::SimProcess> sim;
};

TEST_F(LiveWindow, RunModeShowsTheSimulatorsValueAndDrawsTheRollGraph) {
  Connect(7);
  PressFor(Ctl::MainRun, 1500);
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainRun)->isEnabled());
  // The object stands at the set-point of the sensor's factory set.
  const int teach = app.Params.A.Get(wire::Field::TeachValue);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), teach);
  EXPECT_EQ(ui.GetText(Ctl::MainMeasuredValue), std::to_string(teach));
  QCustomPlot* roll = ui.PlotOf(Graph::RollGraph);
  ASSERT_GE(roll->graphCount(), 6);
  QCPGraph* measured = roll->graph(3);
  EXPECT_TRUE(measured->visible());
  ASSERT_EQ(measured->dataCount(), 100);
  EXPECT_DOUBLE_EQ(measured->data()->at(99)->value, teach);
  // 1.5 s at 19200 baud are about 40 frames.
  EXPECT_DOUBLE_EQ(measured->data()->at(80)->value, teach);
  EXPECT_EQ(measured->pen().color(), QColor(255, 0, 0));
  EXPECT_NE(ui.GetText(Ctl::MainStatusLine), "Timeout RS232-Line!");
  const QImage image = roll->toPixmap().toImage();
  EXPECT_FALSE(image.isNull());
}

TEST_F(LiveWindow, RunModeGoesOnWhenRepliesComeWithAByteTooMany) {
  // A sensor, or a line, that adds a byte after a reply: the next reply stands behind it.
  std::vector<std::string> faults;
  for (int reply = 10; reply < 40; reply += 3) {
    faults.insert(faults.end(), {"--fault", "extend:" + std::to_string(reply) + ":1"});
  }
  Connect(9, faults);
  const std::uint32_t repliesBefore = app.Line.RepliesReceived;
  // 45 replies take run mode past every reply with a byte too many.
  EXPECT_TRUE(RunForReplies(45)) << "run mode went on to the Stop";
  EXPECT_NE(ui.GetText(Ctl::MainStatusLine), "Timeout RS232-Line!");
  EXPECT_GE(app.Line.RepliesReceived - repliesBefore, 45u);
}

TEST_F(LiveWindow, VideoModeDrawsTheVideoLine) {
  Connect(8);
  PressFor(Ctl::MainVideo, 1000);
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainVideo)->isEnabled());
  QCustomPlot* video = ui.PlotOf(Graph::VideoGraph);
  ASSERT_GE(video->graphCount(), 2);
  EXPECT_EQ(video->graph(0)->dataCount(), 256);
  EXPECT_TRUE(video->graph(0)->visible());
  EXPECT_GT(app.Live.VideoLine[128] + app.Live.VideoLine[20], 0);
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainVideoGraph)->isVisible());
}

// The adapter pulled mid-run (the simulator's terminal goes away) and plugged in again (a new one
// behind the same port name): the window says so, stays usable, and Run goes on with the sensor
// that is back, without a restart.
TEST_F(LiveWindow, RunWorksAgainAfterThePortWasPulledAndPluggedInAgain) {
  Connect(8);
  app.Link.AutoReconnect = false;  // the operator's own way back
  program::InstallProgramHooks(app);
  RunUntilPulled();
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine),
            "Port lost: COM8 - check the cable, then press CONNECT");
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainRun)->isEnabled()) << "Run stays usable to reconnect";

  sim = std::make_unique<test::SimProcess>(dir, 8, std::vector<std::string>{"--still", "--log"});
  ASSERT_TRUE(sim->Ready()) << sim->Output();
  PressFor(Ctl::MainRun, 1500);
  const std::string log = sim->Output();
  EXPECT_NE(log.find("00 55 00 05 00 00"), std::string::npos) << "identified anew: " << log;
  EXPECT_NE(log.find("00 55 00 08 00 00"), std::string::npos) << "measured again: " << log;
  const int teach = app.Params.A.Get(wire::Field::TeachValue);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), teach);
}

// The simulator stopped mid-run (its terminal goes away) and started again on the same link a
// moment later: the window waits for it, identifies the sensor anew and goes on running, with no
// click.
TEST_F(LiveWindow, RunModeGoesOnByItselfOnceThePulledPortIsBack) {
  Connect(10);
  program::InstallProgramHooks(app);
  RunUntilPulled();
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Port lost: COM10 - waiting for it to come back ...");

  sim = std::make_unique<test::SimProcess>(dir, 10, std::vector<std::string>{"--still", "--log"});
  ASSERT_TRUE(sim->Ready()) << sim->Output();
  // Back within a few of the watch's looks; the loop taken up again runs inside this wait.
  bool stopped = false;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  std::string resumedText;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    const bool resumed = app.StopFlag == app::StopState::Running && app.Line.RepliesReceived > 0 &&
                         sim->Output().find("00 55 00 08 00 00") != std::string::npos;
    if (!resumed && elapsed.elapsed() < 15000) return;
    poll.stop();
    resumedText = ui.GetText(Ctl::MainStatusLine);
    test::LeftClick(ui.WidgetOf(Ctl::MainStop));
    stopped = true;
  });
  poll.start(20);
  while (!stopped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  const std::string log = sim->Output();
  EXPECT_NE(log.find("00 55 00 05 00 00"), std::string::npos) << "identified anew: " << log;
  EXPECT_NE(log.find("00 55 00 08 00 00"), std::string::npos) << "measured again: " << log;
  EXPECT_EQ(resumedText, "Reconnected: COM10 - Line Ok!");
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), app.Params.A.Get(wire::Field::TeachValue));
}

}  // namespace
}  // namespace kvor
