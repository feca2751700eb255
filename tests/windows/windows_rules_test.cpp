// What differs on Windows, run there (under wine in CI): port numbers name the native ports, the
// port picker lists the ports the system reports and numbers them by their COM number, the
// program's files go to the user's folders once installed, and the settings file is written byte
// for byte, line ends included.
#include <gtest/gtest.h>

#include <QSerialPortInfo>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/qt_event_pump.h"
#include "com232/port_names.h"
#include "com232/qt/qt_port_list.h"
#include "program/file_homes.h"
#include "qt/qt_app.h"
#include "settings/hidden_attribute.h"
#include "settings/ini_file.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

// A ports/ folder beside the program, which Windows has no links in.
const com232::LinkFolders kLinks = {"C:\\kvor\\ports"};

TEST(WindowsPorts, ANumberNamesTheNativePortOfThatNumberUnlessADeviceWasGivenIt) {
  EXPECT_EQ(com232::DeviceOf(1, kLinks), "\\\\.\\COM1");
  EXPECT_EQ(com232::DeviceOf(12, kLinks), "\\\\.\\COM12");
  EXPECT_EQ(com232::DeviceOf(255, kLinks), "\\\\.\\COM255");
  EXPECT_EQ(com232::DeviceOf(0, kLinks), "");
  EXPECT_EQ(com232::DeviceOf(256, kLinks), "");
  EXPECT_EQ(com232::DeviceOf(97, kLinks, {{97, "\\\\.\\CNCA0"}}), "\\\\.\\CNCA0");

  struct Case {
    const char* device;
    int number;
  };
  const Case cases[] = {{"\\\\.\\COM5", 5},     {"COM12", 12},       {"com3", 3},
                        {"\\\\.\\com255", 255}, {"\\\\.\\CNCA0", 0}, {"COM0", 0},
                        {"COM256", 0},          {"COM07", 0},        {"/dev/ttyS0", 0}};
  for (const Case& c : cases) EXPECT_EQ(com232::StandardNumberOf(c.device), c.number) << c.device;
}

TEST(WindowsPorts, ThePickerNumbersNativePortsByTheirNameAndGivesOthersANumberOfTheirOwn) {
  std::vector<com232::PortInfo> listed(2);
  listed[0].device = listed[0].systemDevice = "\\\\.\\COM3";
  listed[0].description = "USB Serial Port";
  listed[0].manufacturer = "FTDI";
  listed[1].device = listed[1].systemDevice = "\\\\.\\CNCA0";
  const auto rows = com232::NumberPorts(listed, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 3);
  EXPECT_EQ(rows[0].device, "\\\\.\\COM3");
  EXPECT_FALSE(rows[0].given);
  EXPECT_NE(rows[0].label.find("USB Serial Port"), std::string::npos) << rows[0].label;
  EXPECT_EQ(rows[1].number, com232::kFirstGivenPort);
  EXPECT_EQ(rows[1].device, "\\\\.\\CNCA0");
  EXPECT_TRUE(rows[1].given);
}

// Every port the system reports is in the picker's list under the name that opens it.
TEST(WindowsPorts, TheListHoldsEveryPortTheSystemReports) {
  test::QtApp();
  const auto reported = QSerialPortInfo::availablePorts();
  if (reported.isEmpty()) GTEST_SKIP() << "the system reports no serial port";
  const auto listed = com232::ListSerialDevices(kLinks, "C:\\no-such-folder");
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(reported.size()));
  for (const QSerialPortInfo& port : reported) {
    const std::string device = port.systemLocation().toStdString();
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const com232::PortInfo& p) { return p.device == device; });
    ASSERT_NE(it, listed.end()) << device;
    EXPECT_EQ(it->systemDevice, device);
    EXPECT_EQ(it->description, port.description().toStdString());
    const int number = com232::StandardNumberOf(device);
    EXPECT_GT(number, 0) << device;
    EXPECT_EQ(com232::DeviceOf(number, kLinks), device);
  }
  EXPECT_EQ(com232::DeviceSignature(kLinks, "C:\\no-such-folder"),
            com232::DeviceSignature(kLinks, "C:\\no-such-folder"));
}

// The waits for the sensor turn the event loop with nothing else to do: each turn must end
// within its bound there too, or a time-out would never be seen (a hang fails this test).
TEST(WindowsEventPump, ATurnWithNothingToDoEndsWithinItsBound) {
  test::QtApp();
  app::QtEventPump pump;
  for (int turn = 0; turn < 50; ++turn) pump.ProcessSystemEvents();
  const double deadline = pump.Timer() + 0.05;
  while (pump.Timer() < deadline) pump.ProcessSystemEventsUntil(deadline);
}

TEST(WindowsFileHomes, InstalledTheFilesGoToAppDataAndDocuments) {
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  const program::UserFolders user = program::UserFoldersFromEnvironment();
  EXPECT_EQ(user.configHome, std::filesystem::path(appData));
  EXPECT_TRUE(user.documents.is_absolute()) << user.documents;
  EXPECT_TRUE(user.home.is_absolute()) << user.home;

  const std::filesystem::path programDir = "C:\\Program Files\\kvor-mz";
  const program::FileHomes installed = program::ChooseFileHomes(programDir, false, user);
  EXPECT_EQ(installed.settingsDir, std::filesystem::path(appData) / "kvor-mz");
  EXPECT_EQ(installed.documentsDir, user.documents);
  const program::FileHomes portable = program::ChooseFileHomes(programDir, true, user);
  EXPECT_EQ(portable.settingsDir, programDir);
}

TEST(WindowsSettingsFile, IsWrittenByteForByteWithItsLineEndsAndWrittenOverAgain) {
  const test::TempDir dir("windows_settings");
  const std::filesystem::path file = dir / "MZ-Vediv.ini";
  settings::IniDocument doc;
  doc.PutInt("CONNECTION", "COM Port", 3);
  doc.PutString("CONNECTION", "IP Address", "127.0.0.1");
  ASSERT_TRUE(settings::WriteIniFile(file, doc));
  const std::string first = test::ReadAll(file);
  EXPECT_NE(first.find("[CONNECTION]\r\nCOM Port = 3\r\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("\r\r"), std::string::npos) << "no line end doubled";
  EXPECT_EQ(first.find('\n', 0) - 1, first.find('\r', 0));

  // Hidden, as the program leaves its settings file there, it is replaced by the next write.
  settings::SetHiddenAttribute(file);
  doc.PutInt("CONNECTION", "COM Port", 4);
  std::error_code error;
  ASSERT_TRUE(settings::WriteIniFile(file, doc, error)) << error.message();
  const auto read = settings::ReadIniFile(file);
  ASSERT_EQ(read.status, settings::IniReadStatus::kOk);
  EXPECT_EQ(read.doc.GetInt("CONNECTION", "COM Port"), 4);
}

}  // namespace
}  // namespace kvor
