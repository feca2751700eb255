/*
 * Checks how port numbers and device paths map to each other, for a single number and for a whole
 * list of devices. Numbers 1 to 96 follow a fixed rule, 97 to 255 are given to devices outside it,
 * and a COMn link goes before both. The DeviceOf tests work on real files and links in temporary
 * folders, while the list tests build their rows in memory with Device. Given numbers travel from
 * one listing to the next: NumberPorts honours them, KeepGivenPorts works out the set to keep, and
 * DeviceOf opens by them.
 */
#include "com232/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace kvor::com232 {
namespace {

TEST(PortNames, NumbersMapToSerialUsbAndAcmDevices) {
  // Three blocks of 32 numbers, each counting its devices from 0: 33 is the first of the USB
  // block, so 64 is ttyUSB31 (64 - 33). A number outside the blocks gives an empty path.
  const std::pair<int, const char*> cases[] = {
      {1, "/dev/ttyS0"},
      {32, "/dev/ttyS31"},
      {33, "/dev/ttyUSB0"},
      {64, "/dev/ttyUSB31"},
      {65, "/dev/ttyACM0"},
      {96, "/dev/ttyACM31"},
      {97, ""},
      {0, ""},
      {-3, ""},
  };
  for (const auto& [port, device] : cases) EXPECT_EQ(StandardDeviceOf(port), device) << port;
}

TEST(PortNames, LinkInProgramDirectoryWinsOverStandardDevice) {
  const test::TempDir dir("port_names");
  std::filesystem::create_directory(dir / "ports");
  // An ordinary empty file is enough here: the entry only has to exist, and the answer is its own
  // path, not what it leads to.
  std::ofstream(dir / "ports" / "COM7") << "";
  const LinkFolders folders = {dir / "ports"};
  EXPECT_EQ(DeviceOf(7, folders), (dir / "ports" / "COM7").string());
  EXPECT_EQ(DeviceOf(8, folders), "/dev/ttyS7");
  // 200 is a possible port number, but with no link and no given device there is nothing to open.
  EXPECT_EQ(DeviceOf(200, folders), "");
  EXPECT_EQ(DeviceOf(256, folders), "");
}

// Installed, the user's ports folder comes after the program's own: a number takes the first
// link that leads somewhere, one left behind by an ended simulator counts for nothing.
TEST(PortNames, TheFirstLinkFolderWithALiveLinkNamesTheNumber) {
  const test::TempDir dir("port_names_folders");
  const auto own = dir / "program" / "ports";
  const auto user = dir / "user" / "ports";
  std::filesystem::create_directories(own);
  std::filesystem::create_directories(user);
  // The live links below all lead to this plain file.
  std::ofstream(dir / "device") << "";
  std::filesystem::create_symlink(dir / "device", user / "COM1");
  std::filesystem::create_symlink(dir / "device", user / "COM2");
  std::filesystem::create_symlink(dir / "device", own / "COM2");
  // Nothing named "gone" is created, so this link dangles. The search must pass over it and go on
  // to COM3 in the user's folder.
  std::filesystem::create_symlink(dir / "gone", own / "COM3");
  std::filesystem::create_symlink(dir / "device", user / "COM3");
  // The order in this list is the order of preference: COM2 is in both folders and the first one
  // wins.
  const LinkFolders folders = {own, user};
  EXPECT_EQ(DeviceOf(1, folders), (user / "COM1").string());
  EXPECT_EQ(DeviceOf(2, folders), (own / "COM2").string());
  EXPECT_EQ(DeviceOf(3, folders), (user / "COM3").string());
  EXPECT_EQ(DeviceOf(4, folders), "/dev/ttyS3");
  EXPECT_EQ(DeviceOf(1, LinkFolders{own}), "/dev/ttyS0") << "a program beside its own links only";
}

TEST(PortNames, DevicesOfTheFixedRuleAndCOMDigitsReadBackAsTheirNumbers) {
  // A device reads back only if the fixed rule would produce exactly that path. ttyUSB32 must give
  // 0, since counting on would make it 65, the number of ttyACM0. Leading zeros, as in ttyUSB01,
  // are refused, so two spellings never share a number.
  const std::pair<const char*, int> devices[] = {
      {"/dev/ttyS0", 1},    {"/dev/ttyS31", 32},   {"/dev/ttyUSB0", 33}, {"/dev/ttyUSB31", 64},
      {"/dev/ttyACM0", 65}, {"/dev/ttyACM31", 96}, {"/dev/ttyUSB32", 0}, {"/dev/ttyUSB40", 0},
      {"/dev/ttyUSB01", 0}, {"/dev/ttyUSB", 0},    {"/dev/ttyUSB-1", 0}, {"/dev/ttyAMA0", 0},
      {"/dev/rfcomm0", 0},  {"/dev/ttyS1x", 0},    {"/dev/ttyS00", 0},
  };
  for (const auto& [device, number] : devices)
    EXPECT_EQ(StandardNumberOf(device), number) << device;
  // Plain digits from 1 to 255 only: a sign, a leading zero or a trailing letter gives 0, which
  // stands for no number.
  const std::pair<const char*, int> digits[] = {{"1", 1},  {"255", 255}, {"256", 0},
                                                {"0", 0},  {"07", 0},    {"", 0},
                                                {"+3", 0}, {"3a", 0},    {"1000", 0}};
  for (const auto& [text, number] : digits) EXPECT_EQ(PortNumberOf(text), number) << text;
}

// Builds a listed device. Without a system path the device is its own system device, not another
// name for one, and link 0 means it is no COMn link.
PortInfo Device(std::string device, std::string system = {}, int link = 0) {
  PortInfo info;
  info.device = std::move(device);
  // Reads the path back from info, because the parameter has been moved from by now.
  info.systemDevice = system.empty() ? info.device : std::move(system);
  info.linkNumber = link;
  return info;
}

std::vector<int> NumbersOf(const std::vector<NumberedPort>& rows) {
  std::vector<int> numbers;
  for (const auto& row : rows) numbers.push_back(row.number);
  return numbers;
}

// Each device once, under the number that reaches it: a ports/COMn link's, the fixed rule's, or
// one given from 97 on; its links and stable names in its row.
TEST(PortNames, EveryListedDeviceGetsTheNumberThatReachesIt) {
  PortInfo ftdi = Device("/dev/ttyUSB0");
  ftdi.description = "FT232R USB UART";
  ftdi.manufacturer = "FTDI";
  ftdi.serialNumber = "A10K";
  ftdi.vendorId = 0x0403;
  ftdi.productId = 0x6001;
  // The copy keeps the system device /dev/ttyUSB0 and changes only the name, which marks both
  // entries as one device.
  PortInfo ftdiById = ftdi;
  ftdiById.device = "/dev/serial/by-id/usb-FTDI_A10K-if00-port0";
  // Eight entries make six rows, since ttyUSB0 and ttyUSB40 are each listed twice. ttyS0 gets 1,
  // the link 3 and ttyUSB0 33; the remaining three take 97, 98 and 99 in the order they are
  // listed.
  const std::vector<PortInfo> listed = {
      Device("/dev/ttyAMA0"),
      ftdi,
      Device("/dev/ttyUSB40"),
      Device("/dev/serial/by-id/usb-Prolific-if00", "/dev/ttyUSB40"),
      ftdiById,
      Device("/opt/kvor/ports/COM3", "/dev/pts/4", 3),
      Device("/dev/rfcomm0"),
      Device("/dev/ttyS0"),
  };
  const auto rows = NumberPorts(listed, {});
  // Must stop the test on a mismatch, because the rows are indexed below.
  ASSERT_EQ(NumbersOf(rows), (std::vector<int>{1, 3, 33, 97, 98, 99}));
  EXPECT_EQ(rows[0], (NumberedPort{1, "/dev/ttyS0", "COM1  /dev/ttyS0", false}));
  EXPECT_EQ(rows[1], (NumberedPort{3, "/opt/kvor/ports/COM3",
                                   "COM3  /opt/kvor/ports/COM3 -> /dev/pts/4", false}));
  EXPECT_EQ(rows[2].device, "/dev/ttyUSB0");
  EXPECT_EQ(rows[2].label,
            "COM33  /dev/ttyUSB0  - FT232R USB UART, FTDI, S/N A10K, VID:PID 0403:6001, by-id "
            "usb-FTDI_A10K-if00-port0");
  // Beyond the fixed rule, in the order listed; a stable name is what the number opens.
  EXPECT_EQ(rows[3].device, "/dev/ttyAMA0");
  // Unlike row 33, which keeps /dev/ttyUSB0 and only mentions its stable name in the label, a row
  // with a given number opens the stable name itself.
  EXPECT_EQ(rows[4].device, "/dev/serial/by-id/usb-Prolific-if00");
  EXPECT_EQ(rows[4].label, "COM98  /dev/serial/by-id/usb-Prolific-if00 -> /dev/ttyUSB40");
  EXPECT_EQ(rows[5].device, "/dev/rfcomm0");
  EXPECT_TRUE(rows[3].given && rows[4].given && rows[5].given);
}

TEST(PortNames, GivenNumbersStayWithTheirDevicesAndLinksComeFirst) {
  struct Case {
    const char* name;
    std::vector<PortInfo> listed;
    GivenPorts given;
    std::vector<std::pair<int, std::string>> expected;  // number, device it opens
  };
  // Links claim their numbers first, and numbers given earlier stay reserved before new ones are
  // handed out. In the first case ttyAMA0 is listed first and still gets 98, because 97 belongs to
  // usb-PL.
  const Case cases[] = {
      {"a given number finds its device under its stable name, renumbered by the system",
       {Device("/dev/ttyAMA0"), Device("/dev/serial/by-id/usb-PL", "/dev/ttyUSB41")},
       {{97, "/dev/serial/by-id/usb-PL"}},
       {{97, "/dev/serial/by-id/usb-PL"}, {98, "/dev/ttyAMA0"}}},
      {"a number kept for a device that is away is not handed to another",
       {Device("/dev/rfcomm0")},
       {{97, "/dev/serial/by-id/usb-PL"}},
       {{98, "/dev/rfcomm0"}}},
      {"a ports/COMn link takes its number from a given device",
       {Device("/opt/kvor/ports/COM97", "/dev/pts/2", 97), Device("/dev/ttyAMA0")},
       {{97, "/dev/ttyAMA0"}},
       {{97, "/opt/kvor/ports/COM97"}, {98, "/dev/ttyAMA0"}}},
      {"a link to another device takes a fixed number away from its device",
       {Device("/dev/ttyS0"), Device("/opt/kvor/ports/COM1", "/dev/pts/3", 1)},
       {},
       {{1, "/opt/kvor/ports/COM1"}, {97, "/dev/ttyS0"}}},
      {"a link to a fixed device is that device's row, under the link's number",
       {Device("/dev/ttyUSB0"), Device("/opt/kvor/ports/COM5", "/dev/ttyUSB0", 5)},
       {},
       {{5, "/opt/kvor/ports/COM5"}}},
      {"given numbers outside 97..255 mean nothing",
       {Device("/dev/ttyAMA0")},
       {{5, "/dev/ttyAMA0"}, {256, "/dev/ttyAMA0"}},
       {{97, "/dev/ttyAMA0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, std::string>> got;
    // Only number and device are compared, in row order.
    for (const auto& row : NumberPorts(c.listed, c.given)) got.emplace_back(row.number, row.device);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(PortNames, NumbersRunOutAt255WithoutReusingOne) {
  std::vector<PortInfo> listed;
  // More devices than there are numbers to give: 97 to 255 makes 159, so 41 of the 200 get no row.
  for (int i = 0; i < 200; ++i) listed.push_back(Device("/dev/rfcomm" + std::to_string(i)));
  const auto rows = NumberPorts(listed, {});
  ASSERT_EQ(rows.size(), 255u - 97u + 1u);
  EXPECT_EQ(rows.back().number, 255);
}

TEST(PortNames, KeptNumbersAreTheGivenRowsAndThoseOfDevicesAway) {
  const std::vector<PortInfo> listed = {Device("/opt/kvor/ports/COM100", "/dev/pts/1", 100),
                                        Device("/dev/ttyAMA0"), Device("/dev/ttyUSB0")};
  // 100 is lost to the link COM100, and its device is not listed either, so that entry goes. 120
  // belongs to a device that is away and stays. ttyAMA0 is newly given 97 and joins the set, while
  // ttyUSB0 has 33 by the fixed rule and needs no keeping.
  const GivenPorts before = {{100, "/dev/rfcomm0"}, {120, "/dev/serial/by-id/usb-PL"}};
  const GivenPorts kept = KeepGivenPorts(before, listed, NumberPorts(listed, before));
  EXPECT_EQ(kept, (GivenPorts{{97, "/dev/ttyAMA0"}, {120, "/dev/serial/by-id/usb-PL"}}));
}

TEST(PortNames, AGivenNumberOpensItsDeviceUnlessALinkHasTakenIt) {
  const test::TempDir dir("port_names_given");
  const GivenPorts given = {{97, "/dev/ttyAMA0"}, {98, "/dev/rfcomm0"}};
  const LinkFolders folders = {dir / "ports"};
  // The ports folder does not exist yet, which must not keep the given number from being found.
  EXPECT_EQ(DeviceOf(97, folders, given), "/dev/ttyAMA0");
  std::filesystem::create_directory(dir / "ports");
  // From here on COM98 has a link, which wins although the given ports still name rfcomm0 for 98.
  std::ofstream(dir / "ports" / "COM98") << "";
  EXPECT_EQ(DeviceOf(98, folders, given), (dir / "ports" / "COM98").string());
  EXPECT_EQ(DeviceOf(99, folders, given), "");
}

}  // namespace
}  // namespace kvor::com232
