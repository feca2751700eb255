#include "com232/port_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <system_error>

namespace kvor::com232 {

namespace {

struct Range {
  std::string_view prefix;
  int first;
};
// The fixed rule: 32 numbers for each kind of device, in this order.
constexpr std::array<Range, 3> kRanges = {{
    {"/dev/ttyS", 1},
    {"/dev/ttyUSB", 33},
    {"/dev/ttyACM", 65},
}};
constexpr int kRangeSize = 32;
constexpr std::string_view kStableNames = "/dev/serial/by-id/";
// Windows: the name that opens every COM port, COM10 and beyond included.
[[maybe_unused]] constexpr std::string_view kNativePrefix = "\\\\.\\COM";

// One device with every name it was listed under.
struct Device {
  std::vector<const PortInfo*> names;
  int number = 0;
  std::string opens;
  bool given = false;
};

std::string HexWord(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

std::string LabelOf(const Device& d) {
  const PortInfo& first = *d.names.front();
  std::string label = "COM" + std::to_string(d.number) + "  " + d.opens;
  if (first.systemDevice != d.opens && !first.systemDevice.empty()) {
    label += " -> " + first.systemDevice;
  }
  std::vector<std::string> about;
  for (const std::string* part : {&first.description, &first.manufacturer}) {
    if (!part->empty()) about.push_back(*part);
  }
  if (!first.serialNumber.empty()) about.push_back("S/N " + first.serialNumber);
  if (first.vendorId >= 0 && first.productId >= 0) {
    about.push_back("VID:PID " + HexWord(first.vendorId) + ":" + HexWord(first.productId));
  }
  for (const PortInfo* name : d.names) {
    if (name->device != d.opens && name->device.starts_with(kStableNames)) {
      about.push_back("by-id " + name->device.substr(kStableNames.size()));
    }
  }
  for (std::size_t i = 0; i < about.size(); ++i) label += (i == 0 ? "  - " : ", ") + about[i];
  return label;
}

bool Names(const Device& d, const std::string& name) {
  return std::any_of(d.names.begin(), d.names.end(), [&](const PortInfo* p) {
    return p->device == name || p->systemDevice == name;
  });
}

}  // namespace

std::string StandardDeviceOf(int port) {
#ifdef _WIN32  // platform: the native port of that number
  if (port < 1 || port > kMaxPortNumber) return {};
  return std::string(kNativePrefix) + std::to_string(port);
#else
  for (const Range& r : kRanges) {
    if (port >= r.first && port < r.first + kRangeSize) {
      return std::string(r.prefix) + std::to_string(port - r.first);
    }
  }
  return {};
#endif
}

int PortNumberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 3 || digits.front() == '0') return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxPortNumber ? n : 0;
}

int StandardNumberOf(std::string_view device) {
#ifdef _WIN32  // platform: \\.\COMn and COMn are number n, in any case
  if (device.starts_with("\\\\.\\")) device.remove_prefix(4);
  if (device.size() < 3 || (device[0] | 0x20) != 'c' || (device[1] | 0x20) != 'o' ||
      (device[2] | 0x20) != 'm') {
    return 0;
  }
  return PortNumberOf(device.substr(3));
#else
  for (const Range& r : kRanges) {
    if (!device.starts_with(r.prefix)) continue;
    const std::string_view rest = device.substr(r.prefix.size());
    // "0" is a number of its own here; PortNumberOf refuses leading zeros.
    const int index = rest == "0" ? 0 : PortNumberOf(rest);
    if (index == 0 && rest != "0") return 0;
    return index < kRangeSize ? r.first + index : 0;
  }
  return 0;
#endif
}

std::string DeviceOf(int port, const LinkFolders& linkFolders, const GivenPorts& given) {
  if (port < 1 || port > kMaxPortNumber) return {};
#ifdef _WIN32  // platform: Windows names its serial ports itself; the program has no links there
  (void)linkFolders;
#else
  for (const std::filesystem::path& folder : linkFolders) {
    std::error_code ec;
    const auto link = folder / ("COM" + std::to_string(port));
    if (std::filesystem::exists(link, ec)) return link.string();
  }
#endif
  if (auto it = given.find(port); it != given.end()) return it->second;
  return StandardDeviceOf(port);
}

std::vector<NumberedPort> NumberPorts(const std::vector<PortInfo>& listed,
                                      const GivenPorts& given) {
  std::vector<Device> devices;
  for (const PortInfo& info : listed) {
    const std::string& key = info.systemDevice.empty() ? info.device : info.systemDevice;
    auto it = std::find_if(devices.begin(), devices.end(), [&](const Device& d) {
      const PortInfo& f = *d.names.front();
      return (f.systemDevice.empty() ? f.device : f.systemDevice) == key;
    });
    if (it == devices.end()) {
      devices.push_back({});
      it = std::prev(devices.end());
    }
    it->names.push_back(&info);
  }

  std::set<int> taken;
  // The program's own links first: a ports/COMn link is what n opens, whatever else there is.
  for (Device& d : devices) {
    for (const PortInfo* name : d.names) {
      if (name->linkNumber > 0 && (d.number == 0 || name->linkNumber < d.number)) {
        d.number = name->linkNumber;
        d.opens = name->device;
      }
    }
    for (const PortInfo* name : d.names) {
      if (name->linkNumber > 0) taken.insert(name->linkNumber);
    }
  }
  // The fixed rule, for numbers no link has taken.
  for (Device& d : devices) {
    if (d.number != 0) continue;
    for (const PortInfo* name : d.names) {
      const int n = StandardNumberOf(name->systemDevice);
      if (n > 0 && !taken.contains(n)) {
        d.number = n;
        d.opens = name->systemDevice;
        taken.insert(n);
        break;
      }
    }
  }
  // The numbers given before, to the devices they name.
  for (const auto& [n, name] : given) {
    if (n < kFirstGivenPort || n > kMaxPortNumber || taken.contains(n)) continue;
    for (Device& d : devices) {
      if (d.number == 0 && Names(d, name)) {
        d.number = n;
        d.opens = name;
        d.given = true;
        taken.insert(n);
        break;
      }
    }
  }
  // New numbers for the rest, skipping those kept for devices that are away now.
  int next = kFirstGivenPort;
  for (Device& d : devices) {
    if (d.number != 0) continue;
    while (next <= kMaxPortNumber && (taken.contains(next) || given.contains(next))) ++next;
    if (next > kMaxPortNumber) break;  // more devices than numbers: the rest go unlisted
    d.number = next;
    d.given = true;
    taken.insert(next);
    d.opens = d.names.front()->systemDevice.empty() ? d.names.front()->device
                                                    : d.names.front()->systemDevice;
    for (const PortInfo* name : d.names) {
      if (name->device.starts_with(kStableNames)) {
        d.opens = name->device;
        break;
      }
    }
  }

  std::vector<NumberedPort> rows;
  for (const Device& d : devices) {
    if (d.number != 0) rows.push_back({d.number, d.opens, LabelOf(d), d.given});
  }
  std::sort(rows.begin(), rows.end(),
            [](const NumberedPort& a, const NumberedPort& b) { return a.number < b.number; });
  return rows;
}

GivenPorts KeepGivenPorts(GivenPorts given, const std::vector<PortInfo>& listed,
                          const std::vector<NumberedPort>& rows) {
  for (const PortInfo& info : listed) {
    if (info.linkNumber > 0) given.erase(info.linkNumber);
  }
  for (const NumberedPort& row : rows) {
    if (row.given) given[row.number] = row.device;
  }
  return given;
}

}  // namespace kvor::com232
