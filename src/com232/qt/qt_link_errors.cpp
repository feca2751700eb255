#include "com232/qt/qt_link_errors.h"

#include <QFileInfo>

#include "app/serial_port.h"

namespace kvor::com232 {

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
#if defined(Q_OS_LINUX)
      const std::string group = info.group().isEmpty() ? "dialout" : info.group().toStdString();
      return "no permission; add user to group " + group + ", log in again";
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

}  // namespace kvor::com232
