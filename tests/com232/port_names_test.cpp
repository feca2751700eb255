#include "com232/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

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
  const test::TempDir dir("port_names");
  std::filesystem::create_directory(dir / "ports");
  std::ofstream(dir / "ports" / "COM7") << "";
  EXPECT_EQ(DeviceOf(7, dir.path()), (dir / "ports" / "COM7").string());
  EXPECT_EQ(DeviceOf(8, dir.path()), "/dev/ttyS7");
  EXPECT_EQ(DeviceOf(200, dir.path()), "");
  EXPECT_EQ(DeviceOf(256, dir.path()), "");
}

}  // namespace
}  // namespace kvor::com232
