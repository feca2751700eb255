// Plain words for why a serial port or a TCP connection failed, for the status line.
#pragma once

#include <QAbstractSocket>
#include <QSerialPort>

#include <string>

namespace kvor::com232 {

// Why opening `device` failed, with what the operator can do about it.
std::string SerialOpenReason(QSerialPort::SerialPortError error, const std::string& device);
// Why the connection to `address` ("host:port") failed or ended.
std::string TcpReason(QAbstractSocket::SocketError error, const std::string& address);
// The program's result code for a TCP connection that could not be made.
int TcpOpenErrorCode(QAbstractSocket::SocketError error);

// Names under the reserved top-level domain "invalid" never resolve: a link to one is an unknown
// host at once, without asking a name server.
bool NeverResolves(std::string host);

}  // namespace kvor::com232
