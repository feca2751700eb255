// The QSerialPort adapter and the Qt event pump against kvor-mz-sim on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "program/lifecycle.h"
#include "qt/qt_app.h"
#include "support/fake_ui.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

class SerialPty : public ::testing::Test {
 protected:
  SerialPty() {
    test::QtApp();
    app.Files.ProgramDir = dir.path();
  }

  test::TempDir dir{"serial_pty"};
  test::FakeUi ui;
  com232::QtSerialPorts ports{dir.path()};
  app::QtEventPump pump;
  app::App app{ui, ports, pump};
};

TEST_F(SerialPty, EchoCheckAndLineCheckPassThroughQSerialPort) {
  test::SimProcess sim(dir.path(), 3, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  program::LoadDefaults(app);
  ASSERT_EQ(com232::OpenSerialPort(app, 3, 1), 0) << ui.StatusLine();
  EXPECT_EQ(com232::SendDummyFrame(app, 3), 1);
  pump.Delay(0.05);  // as the connect sequence does between its steps
  EXPECT_EQ(com232::EchoCheck(app, 3), 1) << ui.StatusLine();
  EXPECT_EQ(ui.StatusLine(), "Echo Check - Line Ok!");
  app.Link.ComPort = 3;
  EXPECT_EQ(com232::CheckLine(app), 8);
  EXPECT_EQ(app.Line.FrameReady, 1);
  ports.Close(3);
  // The simulator logged what crossed the line: the dummy frame, the echo, the measurement.
  const std::string log = sim.Output();
  EXPECT_NE(log.find("00 55 00 00 00 00"), std::string::npos) << log;
  EXPECT_NE(log.find("00 55 00 05 00 00"), std::string::npos) << log;
  EXPECT_NE(log.find("00 55 00 08 00 00"), std::string::npos) << log;
}

TEST_F(SerialPty, ASilentSensorTimesOutAfterOneAndAHalfSeconds) {
  test::SimProcess sim(dir.path(), 4, {"--silent"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  program::LoadDefaults(app);
  ASSERT_EQ(com232::OpenSerialPort(app, 4, 1), 0);
  const double start = pump.Timer();
  EXPECT_EQ(com232::EchoCheck(app, 4), -1);
  const double waited = pump.Timer() - start;
  EXPECT_GT(waited, 1.5);
  EXPECT_LT(waited, 2.5);
}

TEST_F(SerialPty, UnknownPortNumbersAndMissingDevicesAreRefused) {
  program::LoadDefaults(app);
  EXPECT_EQ(com232::OpenSerialPort(app, 200, 1), -2);
  EXPECT_EQ(ui.StatusLine(), "Invalid port number");
  EXPECT_FALSE(ports.IsOpen(200));
}

TEST_F(SerialPty, AVanishingSimulatorGivesATimeoutNotAHang) {
  auto sim = std::make_unique<test::SimProcess>(dir.path(), 5);
  ASSERT_TRUE(sim->Ready());
  program::LoadDefaults(app);
  ASSERT_EQ(com232::OpenSerialPort(app, 5, 1), 0);
  ASSERT_EQ(com232::EchoCheck(app, 5), 1);
  sim.reset();
  EXPECT_EQ(com232::EchoCheck(app, 5), -1);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
}

// The driver's queue full (nobody reads the other side): the writes go on without error, the port
// is not taken for lost, and once the other side reads, every byte comes out whole and in order.
TEST_F(SerialPty, AFullDriverQueueHoldsTheRestAndLosesNothing) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::filesystem::create_directories(dir.path() / "ports");
  std::filesystem::create_symlink(ptsname(master), dir.path() / "ports" / "COM7");
  program::LoadDefaults(app);
  ASSERT_EQ(ports.Open(7, 115200), 0);

  constexpr int kFrames = 4000;  // 144 000 bytes, more than a pseudo-terminal holds
  std::vector<std::uint8_t> sent;
  for (int f = 0; f < kFrames; ++f) {
    std::uint8_t frame[36];
    for (int i = 0; i < 36; ++i) frame[i] = static_cast<std::uint8_t>(f * 7 + i);
    ASSERT_EQ(ports.Write(7, frame, 36), 36) << "frame " << f;
    sent.insert(sent.end(), frame, frame + 36);
  }
  pump.ProcessPendingEvents();
  EXPECT_FALSE(ports.IsLost(7));

  std::vector<std::uint8_t> got;
  const double until = pump.Timer() + 20.0;
  while (got.size() < sent.size() && pump.Timer() < until) {
    pollfd pfd{master, POLLIN, 0};
    if (poll(&pfd, 1, 10) > 0) {
      std::uint8_t buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    pump.ProcessPendingEvents();  // the port's write watch hands on what it holds
  }
  EXPECT_FALSE(ports.IsLost(7));
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
  ports.Close(7);
  close(master);
}

}  // namespace
}  // namespace kvor
