#include "com232/port_names.h"

#include <system_error>

namespace kvor::com232 {

std::string StandardDeviceOf(int port) {
  if (port >= 1 && port <= 32) return "/dev/ttyS" + std::to_string(port - 1);
  if (port >= 33 && port <= 64) return "/dev/ttyUSB" + std::to_string(port - 33);
  if (port >= 65 && port <= 96) return "/dev/ttyACM" + std::to_string(port - 65);
  return {};
}

std::string DeviceOf(int port, const std::filesystem::path& programDir) {
  if (port < 1 || port > kMaxPortNumber) return {};
  const std::string name = "COM" + std::to_string(port);
#ifdef _WIN32  // platform: Windows names its serial ports itself
  (void)programDir;
  return name;
#else
  std::error_code ec;
  const auto link = programDir / "ports" / name;
  if (std::filesystem::exists(link, ec)) return link.string();
  return StandardDeviceOf(port);
#endif
}

}  // namespace kvor::com232
