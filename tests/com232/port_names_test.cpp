#include "com232/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kvor::com232 {
namespace {

TEST(PortNames, NumbersMapToSerialUsbAndAcmDevices) {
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
  const auto dir = std::filesystem::temp_directory_path() / "kvor_port_names_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "ports");
  std::ofstream(dir / "ports" / "COM7") << "";
  EXPECT_EQ(DeviceOf(7, dir), (dir / "ports" / "COM7").string());
  EXPECT_EQ(DeviceOf(8, dir), "/dev/ttyS7");
  EXPECT_EQ(DeviceOf(200, dir), "");
  EXPECT_EQ(DeviceOf(256, dir), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvor::com232
