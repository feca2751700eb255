// PLATFORM FILE: on Linux the devices' links are followed and the program's ports/COMn links
// listed; Windows has neither, names each port by the name that opens it and keeps the list of
// the ports present in its registry.
#include "com232/qt/qt_port_list.h"

#include <QSerialPortInfo>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <system_error>

#include "com232/port_names.h"

namespace kvor::com232 {

namespace {

// A port as the system describes it; the device is the name it is opened by.
PortInfo Described(const QSerialPortInfo& port) {
  PortInfo info;
  info.device = port.systemLocation().toStdString();
  info.description = port.description().toStdString();
  info.manufacturer = port.manufacturer().toStdString();
  info.serialNumber = port.serialNumber().toStdString();
  if (port.hasVendorIdentifier()) info.vendorId = port.vendorIdentifier();
  if (port.hasProductIdentifier()) info.productId = port.productIdentifier();
  return info;
}

}  // namespace

#ifdef _WIN32

// \\.\COM3 is the device itself: there is no link to follow.
std::vector<PortInfo> ListSerialDevices(const LinkFolders&, const std::filesystem::path&) {
  std::vector<PortInfo> devices;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    PortInfo info = Described(port);
    info.systemDevice = info.device;
    devices.push_back(std::move(info));
  }
  return devices;
}

// The serial ports present as their drivers enter them, driver device and COM name.
std::string DeviceSignature(const LinkFolders&, const std::filesystem::path&) {
  std::string signature = "SERIALCOMM\n";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return signature;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    wchar_t value[256];
    DWORD nameLength = 256;
    DWORD valueBytes = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(value), &valueBytes);
    if (status == ERROR_MORE_DATA) continue;  // too long for a port's entry
    if (status != ERROR_SUCCESS) break;
    value[type == REG_SZ ? valueBytes / sizeof(wchar_t) : 0] = L'\0';
    signature += QString::fromWCharArray(name, static_cast<int>(nameLength)).toStdString() + '>' +
                 QString::fromWCharArray(value).toStdString() + '\n';
  }
  RegCloseKey(key);
  return signature;
}

#endif

#ifndef _WIN32

namespace {

// The device a name leads to, links followed; empty when it leads nowhere (a link left behind
// by a simulator that has ended, an adapter pulled).
std::string Resolved(const std::filesystem::path& name) {
  std::error_code ec;
  const auto target = std::filesystem::canonical(name, ec);
  return ec ? std::string() : target.string();
}

// The links in `dir` that lead to a device, sorted by name.
std::vector<std::filesystem::path> LinksIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> links;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    links.push_back(it->path());
  }
  std::sort(links.begin(), links.end());
  return links;
}

// A link describes itself as the device it leads to does.
PortInfo LinkTo(const std::vector<PortInfo>& devices, std::string link, std::string target) {
  PortInfo info;
  const auto device = std::find_if(devices.begin(), devices.end(),
                                   [&](const PortInfo& d) { return d.systemDevice == target; });
  if (device != devices.end()) {
    info = *device;
  } else if (target.starts_with("/dev/pts/")) {
    info.description = "pseudo-terminal";
  }
  info.device = std::move(link);
  info.systemDevice = std::move(target);
  info.linkNumber = 0;
  return info;
}

}  // namespace

std::vector<PortInfo> ListSerialDevices(const LinkFolders& linkFolders,
                                        const std::filesystem::path& byIdDir) {
  std::vector<PortInfo> devices;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    PortInfo info = Described(port);
    info.systemDevice = Resolved(info.device);
    if (info.systemDevice.empty()) continue;  // gone between the listing and now
    devices.push_back(std::move(info));
  }
  std::vector<PortInfo> list = devices;
  for (const auto& link : LinksIn(byIdDir)) {
    if (std::string target = Resolved(link); !target.empty()) {
      list.push_back(LinkTo(devices, link.string(), std::move(target)));
    }
  }
  // The program's own names, COMn for n in 1..255 only: any other file there names no port. A
  // number is the first folder's that has a link for it leading somewhere, as DeviceOf opens it.
  std::vector<std::pair<int, std::filesystem::path> > own;
  for (const std::filesystem::path& folder : linkFolders) {
    for (const auto& link : LinksIn(folder)) {
      const std::string name = link.filename().string();
      if (!name.starts_with("COM")) continue;
      const int number = PortNumberOf(name.substr(3));
      const bool taken = std::any_of(own.begin(), own.end(),
                                     [number](const auto& o) { return o.first == number; });
      if (number > 0 && !taken && !Resolved(link).empty()) own.emplace_back(number, link);
    }
  }
  std::sort(own.begin(), own.end());
  for (const auto& [number, link] : own) {
    if (std::string target = Resolved(link); !target.empty()) {
      PortInfo info = LinkTo(devices, link.string(), std::move(target));
      info.linkNumber = number;
      list.push_back(std::move(info));
    }
  }
  return list;
}

std::string DeviceSignature(const LinkFolders& linkFolders, const std::filesystem::path& byIdDir) {
  std::string signature;
  for (const auto& name : LinksIn("/dev")) signature += name.filename().string() + '\n';
  LinkFolders dirs{byIdDir};
  dirs.insert(dirs.end(), linkFolders.begin(), linkFolders.end());
  for (const auto& dir : dirs) {
    signature += '\f';
    for (const auto& link : LinksIn(dir)) {
      signature += link.filename().string() + '>' + Resolved(link) + '\n';
    }
  }
  return signature;
}

#endif

}  // namespace kvor::com232
