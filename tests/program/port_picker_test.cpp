// The connection dialog's port picker: the devices present with their numbers, a pick sets the
// number, the list follows adapters plugged in and out while the dialog shows, and a number
// given to a device beyond the fixed numbering survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/connect_dialog.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "support/rig.h"

namespace kvor::program {
namespace {

using gui::Ctl;
using gui::Event;
using gui::Panel;

com232::PortInfo Device(std::string device, std::string system = {}, int link = 0) {
  com232::PortInfo info;
  info.device = std::move(device);
  info.systemDevice = system.empty() ? info.device : std::move(system);
  info.linkNumber = link;
  return info;
}

com232::PortInfo Ftdi() {
  com232::PortInfo info = Device("/dev/ttyUSB0");
  info.description = "FT232R USB UART";
  info.manufacturer = "FTDI";
  info.serialNumber = "A10K";
  info.vendorId = 0x0403;
  info.productId = 0x6001;
  return info;
}

class PortPicker : public test::LinkFixture {
 protected:
  void SetUp() override { program::Startup(app); }
  void Press(Ctl button) {
    program::Dispatch(app, button, Event::LeftClick);
    program::Dispatch(app, button, Event::Commit);
  }
  void Open() {
    ui.SetInt(Ctl::MainConnect, 1);
    Press(Ctl::MainConnect);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < ui.ItemCount(Ctl::ConnectPortList); ++i) {
      rows.push_back(ui.ItemLabel(Ctl::ConnectPortList, i));
    }
    return rows;
  }
  // The row whose label starts with "COMn ".
  int RowOf(int number) const {
    const std::string prefix = "COM" + std::to_string(number) + " ";
    const auto rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].starts_with(prefix)) return static_cast<int>(i);
    }
    return -1;
  }
  // The operator waits, the program idle: the event loop runs.
  void Idle(double seconds) {
    const double until = pump.Timer() + seconds;
    while (pump.Timer() < until) pump.ProcessSystemEvents();
  }
  std::string Link(int n) const {
    return (app.Files.ProgramDir / "ports" / ("COM" + std::to_string(n))).string();
  }
};

TEST_F(PortPicker, TheListShowsEveryDeviceWithItsNumberAndAPickConnectsToIt) {
  sim::SensorModel second;
  // The link the simulator would make, and the device behind it.
  std::filesystem::create_directories(app.Files.ProgramDir / "ports");
  std::ofstream(Link(3)) << "";
  ports.PlugDevice(Device(Link(3), "/dev/pts/4", 3), second);
  ports.PlugDevice(Ftdi());
  com232::PortInfo byId = Ftdi();
  byId.device = "/dev/serial/by-id/usb-FTDI_A10K-if00-port0";
  ports.PlugDevice(byId);
  ports.PlugDevice(Device("/dev/ttyAMA0"));
  Open();
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "COM3  " + Link(3) + " -> /dev/pts/4",
                        "COM33  /dev/ttyUSB0  - FT232R USB UART, FTDI, S/N A10K, VID:PID "
                        "0403:6001, by-id usb-FTDI_A10K-if00-port0",
                        "COM97  /dev/ttyAMA0",
                    }));
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 0) << "COM1 is not among them";

  ui.Pick(Ctl::ConnectPortList, 0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 3);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), Link(3));
  second.ClearFrameLog();
  Press(Ctl::ConnectTryToConnect);
  EXPECT_TRUE(ports.IsOpen(3));
  EXPECT_FALSE(second.FrameLog().empty());
  EXPECT_EQ(ui.StatusLine(), second.GetIdentity().firmwareText);
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectAccept));
}

TEST_F(PortPicker, TheDeviceAndThePickFollowTheNumberAsItIsTyped) {
  ports.PlugDevice(Ftdi());
  Open();
  ui.Type(Ctl::ConnectComPort, 3);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), "/dev/ttyS2");
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 0);
  ui.Type(Ctl::ConnectComPort, 33);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), "/dev/ttyUSB0");
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 33) << "its row is picked";
  ui.Type(Ctl::ConnectComPort, 200);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), "no such port");
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 0);
}

TEST_F(PortPicker, TheListFollowsAdaptersWhileTheDialogShowsAndNothingLooksOnceItIsClosed) {
  ports.PlugDevice(Ftdi());
  Open();
  ui.Pick(Ctl::ConnectPortList, RowOf(33));
  ASSERT_EQ(ui.GetInt(Ctl::ConnectComPort), 33);

  ports.PlugDevice(Device("/dev/ttyACM0"));
  EXPECT_EQ(Rows().size(), 1u) << "not before the next look";
  Idle(1.1);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(RowOf(65), 1);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 33) << "the pick stays";

  ports.UnplugDevice("/dev/ttyUSB0");
  Idle(1.1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"COM65  /dev/ttyACM0"}));
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 33) << "the number typed or picked stays";

  // The same list, looked at again, is left as it is: the operator's pick is not disturbed.
  ui.Pick(Ctl::ConnectPortList, 0);
  Idle(3.0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectPortList), 65);

  Press(Ctl::ConnectDiscard);
  const int looks = ports.Listings();
  ports.PlugDevice(Device("/dev/ttyACM1"));
  Idle(5.0);
  EXPECT_EQ(ports.Listings(), looks) << "nothing polls while the dialog is closed";
  EXPECT_EQ(Rows().size(), 1u);
}

// A device beyond the fixed numbering is reached through the number it was given, and that
// number leads to it after a restart even when the system has numbered the adapter anew.
TEST_F(PortPicker, AGivenNumberReachesItsDeviceAndSurvivesARestart) {
  sim::SensorModel far;
  const std::string stable = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";
  ports.PlugDevice(Device("/dev/ttyUSB40"));
  ports.PlugDevice(Device(stable, "/dev/ttyUSB40"), far);
  Open();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"COM97  " + stable + " -> /dev/ttyUSB40"}));
  ui.Pick(Ctl::ConnectPortList, 0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 97);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), stable);
  Press(Ctl::ConnectTryToConnect);
  EXPECT_EQ(ui.StatusLine(), far.GetIdentity().firmwareText);
  Press(Ctl::ConnectAccept);

  std::stringstream file;
  file << std::ifstream(app.Files.SettingsPath).rdbuf();
  EXPECT_NE(file.str().find("COM Port = 97\r\n"), std::string::npos);
  EXPECT_NE(file.str().find("COM Port Device = \"" + stable + "\"\r\n"), std::string::npos);

  test::Rig next;
  next.app.Files.ProgramDir = app.Files.ProgramDir;
  next.ports.PlugDevice(Device("/dev/ttyAMA0"));
  next.ports.PlugDevice(Device("/dev/ttyUSB41"));
  next.ports.PlugDevice(Device(stable, "/dev/ttyUSB41"), far);
  far.ClearFrameLog();
  program::Startup(next.app);
  EXPECT_EQ(next.ports.Opens().front().port, 97);
  EXPECT_FALSE(far.FrameLog().empty());
  EXPECT_EQ(next.ui.StatusLine(), far.GetIdentity().firmwareText);

  next.ui.SetInt(Ctl::MainConnect, 1);
  program::Dispatch(next.app, Ctl::MainConnect, Event::Commit);
  EXPECT_EQ(next.ui.GetInt(Ctl::ConnectPortList), 97);
  EXPECT_EQ(next.ui.GetText(Ctl::ConnectPortList), "COM97  " + stable + " -> /dev/ttyUSB41");
  EXPECT_EQ(next.ui.ItemLabel(Ctl::ConnectPortList, 1), "COM98  /dev/ttyAMA0");
}

// A settings file written by a program without the picker (or with the key removed) keeps the
// number's old meaning: 97 then names no device.
TEST_F(PortPicker, ANumberBeyondTheFixedOnesWithoutItsDeviceNamesNone) {
  {
    std::ofstream out(app.Files.SettingsPath, std::ios::binary);
    out << "[CONNECTION]\r\nCOM Port = 97\r\nBAUDRATE = 1\r\n";
  }
  test::Rig next;
  next.app.Files.ProgramDir = app.Files.ProgramDir;
  next.ports.PlugDevice(Device("/dev/ttyAMA0"));
  program::Startup(next.app);
  EXPECT_EQ(next.ports.Opens().front().port, 97);
  EXPECT_LT(next.ports.Opens().front().result, 0);
}

}  // namespace
}  // namespace kvor::program
