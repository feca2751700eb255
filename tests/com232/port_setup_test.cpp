/*
 * Checks the texts and rates used in opening a serial port, then the opening itself. The first
 * tests call plain functions with tables of inputs. The PortSetup tests run OpenSerialPort on the
 * fixture's ports and sensor, and read the outcome from the returned code, the controls and an
 * echo check over the opened port.
 */
#include "com232/port_setup.h"

#include <gtest/gtest.h>

#include "com232/link_check.h"
#include "support/rig.h"

namespace kvor::com232 {
namespace {

TEST(OpenErrorText, EveryCodeHasItsText) {
  // Zero and above count as success. Codes without a text of their own, such as -5 and -100, fall
  // back to the general error.
  const std::pair<int, const char*> cases[] = {
      {0, "RS232-Init successful!"}, {3, "RS232-Init successful!"},
      {-1, "Unknown system error"},  {-2, "Invalid port number"},
      {-3, "Port is not open"},      {-4, "Unknown I/0 error"},
      {-6, "No serial port found"},  {-7, "Cannot open port"},
      {-13, "Invalid parameter"},    {-99, "Timeout"},
      {-5, "RS-232 error!"},         {-100, "RS-232 error!"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(OpenErrorText(code), text) << code;
}

// Joining the device's group is advised only where it opens the device; a device of group root,
// one its group may not write, or one whose group the program holds already and still may not
// open needs the administrator.
TEST(NoPermissionReason, NamesTheGroupOnlyWhereJoiningItGrantsAccess) {
  const std::string join = "no permission; add user to group dialout, log in again";
  const std::string ask = "no permission; ask the administrator for a udev rule";
  // Only the first row lets joining help. The others each spoil it: group root, a group without
  // write access, a group already held, and no group name at all.
  const std::pair<DeviceAccess, std::string> cases[] = {
      {{"dialout", false, true, false}, join}, {{"root", true, true, false}, ask},
      {{"dialout", false, false, false}, ask}, {{"dialout", false, true, true}, ask},
      {{"", false, true, false}, ask},
  };
  for (const auto& [access, text] : cases) {
    EXPECT_EQ(NoPermissionReason(access), text) << access.group << access.groupReadWrite;
    // Measured with the prefix in front, since both together must fit the status text.
    EXPECT_LE(std::string("Cannot open port: ").size() + text.size(), app::kStatusTextMax);
  }
}

TEST(BaudOf, IndexesZeroToFourAndAnythingElseAt19200) {
  const std::pair<int, int> cases[] = {{0, 9600},   {1, 19200}, {2, 38400}, {3, 57600},
                                       {4, 115200}, {5, 19200}, {7, 19200}, {-1, 19200}};
  for (const auto& [index, baud] : cases) EXPECT_EQ(BaudOf(index), baud) << index;
}

// Adds nothing to the fixture; it gives these tests their suite name.
class PortSetup : public test::LinkFixture {};

TEST_F(PortSetup, OpensAtTheIndexedRateAndReportsSuccessEverywhere) {
  // Index 7 is outside 0 to 4, so the port opens at 19200 instead of being refused.
  EXPECT_EQ(OpenSerialPort(app, 1, 7), 0);
  EXPECT_EQ(ports.BaudOf(1), 19200);
  EXPECT_EQ(ui.GetInt(gui::Ctl::MainComPort), 1);
  EXPECT_EQ(ui.StatusLine(), "RS232-Init successful!");
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), "RS232-Init successful!");
}

TEST_F(PortSetup, AMissingPortShowsTheLibraryTextAndSendsNothing) {
  EXPECT_EQ(OpenSerialPort(app, 9, 1), -7);
  EXPECT_EQ(ui.StatusLine(), "Cannot open port");
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), "Cannot open port");
  // The control shows the number asked for even though the opening failed.
  EXPECT_EQ(ui.GetInt(gui::Ctl::MainComPort), 9);
  EXPECT_FALSE(ports.IsOpen(9));
  EXPECT_EQ(OpenSerialPort(app, 300, 1), -2);
  EXPECT_EQ(ui.StatusLine(), "Invalid port number");
}

TEST_F(PortSetup, AReopenedPortHasItsHandlerAgain) {
  ASSERT_EQ(OpenSerialPort(app, 1, 1), 0);
  ports.Close(1);
  ASSERT_EQ(OpenSerialPort(app, 1, 1), 0);
  // 1 means the echo came back, which takes a handler on the reopened port.
  EXPECT_EQ(EchoCheck(app, 1), 1);
}

TEST_F(PortSetup, APortAtAnotherRateThanTheSensorHearsNothing) {
  ASSERT_EQ(OpenSerialPort(app, 1, 4), 0);
  EXPECT_EQ(ports.BaudOf(1), 115200);
  EXPECT_EQ(EchoCheck(app, 1), -1);
  // The sensor's log shows that no frame reached it at 115200, so the -1 above is not just a lost
  // reply.
  EXPECT_TRUE(sensor.FrameLog().empty());
}

}  // namespace
}  // namespace kvor::com232
