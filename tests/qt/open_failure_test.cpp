// A port that cannot be opened says why, after the fixed text: no such device, busy, or no
// permission with the remedy (which groups it names: com232/port_setup_test).
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "com232/port_setup.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"

namespace kvor {
namespace {

using gui::Ctl;

std::string OpenAndSay(test::WindowRig& rig, int port) {
  EXPECT_LT(com232::OpenSerialPort(rig.app, port, 1), 0);
  EXPECT_EQ(rig.ui.GetText(Ctl::ConnectStatus), rig.ui.GetText(Ctl::MainStatusLine));
  return rig.ui.GetText(Ctl::MainStatusLine);
}

TEST(OpenFailure, AMissingDeviceIsNamed) {
  if (std::filesystem::exists("/dev/ttyUSB7")) GTEST_SKIP() << "this machine has /dev/ttyUSB7";
  test::WindowRig rig("open_missing");
  EXPECT_EQ(OpenAndSay(rig, 40), "Cannot open port: no such device /dev/ttyUSB7");
}

TEST(OpenFailure, APortHeldElsewhereIsBusy) {
  test::WindowRig rig("open_busy");
  test::SimProcess sim(rig.dir, 3);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  com232::QtSerialPorts holder(rig.dir);
  ASSERT_EQ(holder.Open(3, 19200), com232::kPortOk);
  EXPECT_EQ(OpenAndSay(rig, 3), "Cannot open port: busy, another program holds it");
  holder.Close(3);
  EXPECT_EQ(com232::OpenSerialPort(rig.app, 3, 1), 0) << "free again once the holder lets go";
  rig.ports.Close(3);
}

TEST(OpenFailure, ADeviceThisUserMayNotOpenNamesTheRemedy) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: no file is out of reach";
  test::WindowRig rig("open_denied");
  const auto node = rig.dir / "ttyDenied";
  std::ofstream(node) << "";
  std::filesystem::permissions(node, std::filesystem::perms::none);
  std::filesystem::create_directories(rig.dir / "ports");
  std::filesystem::create_symlink(node, rig.dir / "ports" / "COM4");
  // Its group may not read or write it either, and the program holds that group already:
  // joining it would grant nothing.
  EXPECT_EQ(OpenAndSay(rig, 4),
            "Cannot open port: no permission; ask the administrator for a udev rule");
}

}  // namespace
}  // namespace kvor
