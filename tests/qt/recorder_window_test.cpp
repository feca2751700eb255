// A short recording through the real window against kvor-mz-sim on a pseudo-terminal: the operator
// opens the recorder, sets the interval and the number of samples, presses START, and the file
// holds the header and one row per sample, byte for byte as a spreadsheet expects it. Pictures of
// the window during and after the recording are kept in build/screenshots/recorder-*.png.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using gui::Ctl;

void Keep(const QImage& image, const char* name) {
  const auto shots = test::BinDir() / "screenshots";
  std::filesystem::create_directories(shots);
  image.save(QString::fromStdString((shots / name).string()));
}

class RecorderWindow : public ::testing::Test,
                       protected test::FusionStyle,
                       protected test::WindowRig {
 protected:
  RecorderWindow() : WindowRig("recorder_window") {}
};

TEST_F(RecorderWindow, AShortSeriesLandsInTheFileByteForByte) {
  test::SimProcess sim(dir, 1, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  program::Startup(app);
  window.show();
  ASSERT_FALSE(ui.IsDimmed(Ctl::MainRun)) << ui.GetText(Ctl::MainStatusLine);

  test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabRecorder));
  ASSERT_TRUE(ui.IsPanelVisible(gui::Panel::Recorder));
  test::TypeInto(ui.WidgetOf(Ctl::RecInterval), "0.2");
  test::TypeInto(ui.WidgetOf(Ctl::RecSamples), "6");
  EXPECT_EQ(ui.GetInt(Ctl::RecSeconds), 1) << "the planned duration: 6 x 0.2 s";

  QImage during;
  QTimer::singleShot(700, [&] { during = window.grab().toImage(); });
  test::ClickAndSettle(ui.WidgetOf(Ctl::RecStart));
  const QImage after = window.grab().toImage();
  Keep(during, "recorder-running.png");
  Keep(after, "recorder-completed.png");

  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Data-Recorder completed successfully!");
  EXPECT_EQ(ui.GetInt(Ctl::RecCounter), 6);

  std::ifstream in(dir / "RECORD.DAT", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::regex header(
      "Date:\t\\d\\d-\\d\\d-\\d{4}\r\nTime:\t\\d\\d:\\d\\d:\\d\\d\r\n"
      "Time-Increment\\[s\\]:\t0\\.2\r\nNumber of Samples:\t6\r\n"
      "Offset-Value \\[\xB5m\\]:\t-?\\d+\r\nSlope-Value \\[\xB5m/pixel\\]:\t\\d+\\.\\d+\r\n"
      "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL\\[\xB5m\\]\r\n"
      "(\\d+\t\\d+\t\\d+\t\\d+\t-?\\d+\r\n){6}");
  EXPECT_TRUE(std::regex_match(file, header)) << file;
  // Six recorder requests crossed the line, 0x12 with para0 as data.
  std::size_t requests = 0;
  for (std::size_t at = 0; (at = sim.Output().find("00 55 00 12 00 00", at)) != std::string::npos;
       ++at) {
    ++requests;
  }
  EXPECT_EQ(requests, 6u);
  ports.Close(app.Link.ComPort);
}

// The sensor records on its external trigger while the operator sends and gets the parameters:
// each gets its own reply, and the recording goes on row by row.
TEST_F(RecorderWindow, SendAndGetAnswerWhileTheSensorRecordsOnItsTrigger) {
  test::SimProcess sim(dir, 1, {"--trigger-period", "0.05"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  program::Startup(app);
  window.show();
  ASSERT_FALSE(ui.IsDimmed(Ctl::MainRun)) << ui.GetText(Ctl::MainStatusLine);

  test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabRecorder));
  auto* mode = qobject_cast<QComboBox*>(ui.WidgetOf(Ctl::RecRs232Mode));
  ASSERT_NE(mode, nullptr);
  mode->setCurrentIndex(mode->findData(1));
  QCoreApplication::processEvents();
  // The sensor takes RS-232 mode 1 with the set and sends on its trigger from then on.
  test::ClickAndSettle(ui.WidgetOf(Ctl::MainSend));
  ASSERT_EQ(ui.GetText(Ctl::MainStatusLine), "Transmission successful - Line Ok! (RAM)");

  std::vector<std::string> said;
  const auto pressAt = [this, &said](int ms, Ctl button) {
    QTimer::singleShot(ms, &window, [this, &said, button] {
      test::ClickAndSettle(ui.WidgetOf(button));
      said.push_back(ui.GetText(Ctl::MainStatusLine));
    });
  };
  pressAt(500, Ctl::MainSend);
  pressAt(1000, Ctl::MainGet);
  QTimer::singleShot(1600, &window, [this] { test::LeftClick(ui.WidgetOf(Ctl::RecStop)); });
  QElapsedTimer clock;
  clock.start();
  test::ClickAndSettle(ui.WidgetOf(Ctl::RecStart));
  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

  EXPECT_EQ(said, (std::vector<std::string>{"Transmission successful - Line Ok! (RAM)",
                                            "Parameter-frame received! - Line Ok!"}));
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER STOPPED!");
  std::ifstream in(dir / "RECORD.DAT", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t lines = 0;
  for (std::size_t at = file.find("\r\n"); at != std::string::npos;
       at = file.find("\r\n", at + 2)) {
    ++lines;
  }
  ASSERT_GE(lines, 7u);
  // A frame every 0.05 s for as long as the recording ran, give or take its first and last.
  EXPECT_GE(static_cast<double>(lines - 7), seconds / 0.05 - 3) << file;
  ports.Close(app.Link.ComPort);
}

}  // namespace
}  // namespace kvor
