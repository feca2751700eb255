// The baud-rate change over a real pseudo-terminal: acknowledged at the old rate, then the port
// reopens at the new one and the sensor answers there.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/ring_items.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qt/qt_app.h"
#include "support/fake_ui.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

TEST(BaudChangePty, SensorAndPortMoveTo115200Together) {
  test::QtApp();
  const test::TempDir dir("baud_pty");
  test::SimProcess sim(dir.path(), 2, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();

  test::FakeUi ui;
  com232::QtSerialPorts ports(dir.path());
  app::QtEventPump pump;
  app::App app(ui, ports, pump);
  app.Files.ProgramDir = dir.path();
  gui::InitRingItems(ui);
  program::LoadDefaults(app);
  app.Link.ComPort = 2;
  ASSERT_EQ(com232::OpenSerialPort(app, 2, 1), 0);
  ASSERT_EQ(com232::EchoCheck(app, 2), 1);

  ui.SetInt(gui::Ctl::ConnectComPort, 2);
  ui.SetInt(gui::Ctl::ConnectBaudRate, 4);
  program::Dispatch(app, gui::Ctl::ConnectChangeBaudRate, gui::Event::LeftClick);
  program::Dispatch(app, gui::Ctl::ConnectChangeBaudRate, gui::Event::Commit);
  EXPECT_EQ(ui.StatusLine(), "Baudrate-change OK!");
  EXPECT_EQ(app.Link.BaudIndex, 4);
  EXPECT_EQ(com232::EchoCheck(app, 2), 1) << ui.StatusLine();
  EXPECT_NE(sim.Output().find("00 55 00 BE 00 04"), std::string::npos) << sim.Output();

  // An echo at the old rate is no longer heard.
  ports.Close(2);
  ASSERT_EQ(com232::OpenSerialPort(app, 2, 1), 0);
  EXPECT_EQ(com232::EchoCheck(app, 2), -1);
}

}  // namespace
}  // namespace kvor
