// PLATFORM FILE: on Linux the device's group and rights decide the remedy for "no permission".
#include "com232/qt/qt_link_errors.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "app/serial_port.h"
#include "com232/port_setup.h"

namespace kvor::com232 {

namespace {

#ifndef _WIN32
// The device's group and what its members may do, links followed.
DeviceAccess AccessOf(const std::string& device) {
  DeviceAccess access;
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return access;
  access.groupIsRoot = st.st_gid == 0;
  access.groupReadWrite = (st.st_mode & S_IRGRP) != 0 && (st.st_mode & S_IWGRP) != 0;
  if (const struct group* g = ::getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr) {
    access.group = g->gr_name;
  }
  access.memberNow = ::getegid() == st.st_gid;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0 && ::getgroups(count, groups.data()) == count) {
    for (const gid_t gid : groups) access.memberNow = access.memberNow || gid == st.st_gid;
  }
  return access;
}
#endif

}  // namespace

// The status line takes 72 characters, so each reason is short: the dialog already shows which
// device the port number names.
std::string SerialOpenReason(QSerialPort::SerialPortError error, const std::string& device) {
  switch (error) {
    case QSerialPort::NoError:
      return {};
    case QSerialPort::DeviceNotFoundError:
      return "no such device " + device;
    case QSerialPort::PermissionError: {
      // Qt says "permission" for a device this user may not open and for one held by another
      // program; the device's own rights tell them apart.
      const QFileInfo info(QString::fromStdString(device));
      if (info.isReadable() && info.isWritable()) return "busy, another program holds it";
#ifndef _WIN32
      return NoPermissionReason(AccessOf(device));
#else
      return "no permission";
#endif
    }
    case QSerialPort::OpenError:
      return "already open";
    case QSerialPort::UnsupportedOperationError:
      return "settings not supported by " + device;
    case QSerialPort::ResourceError:
      return device + " went away";
    case QSerialPort::TimeoutError:
      return device + " did not answer";
    default:
      return "system error on " + device;
  }
}

std::string TcpReason(QAbstractSocket::SocketError error, const std::string& address) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return "connection refused by " + address;
    case QAbstractSocket::HostNotFoundError:
      return "unknown host " + address.substr(0, address.rfind(':'));
    case QAbstractSocket::NetworkError:
      return address + " unreachable";
    case QAbstractSocket::SocketTimeoutError:
      return "no answer from " + address;
    case QAbstractSocket::RemoteHostClosedError:
      return "closed by " + address;
    case QAbstractSocket::SocketAccessError:
      return "not allowed to reach " + address;
    default:
      return "network error with " + address;
  }
}

int TcpOpenErrorCode(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::SocketTimeoutError ? kPortTimeout : kPortCannotOpen;
}

bool NeverResolves(std::string host) {
  while (!host.empty() && host.back() == '.') host.pop_back();
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::string_view kReserved = "invalid";
  if (host == kReserved) return true;
  return host.size() > kReserved.size() && host.ends_with(kReserved) &&
         host[host.size() - kReserved.size() - 1] == '.';
}

}  // namespace kvor::com232
