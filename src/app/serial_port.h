// The serial layer as the program needs it, addressed by port number. Production: QSerialPort
// (com232/qt); tests: an in-process simulated sensor. No operation throws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvor::com232 {

inline constexpr int kReceiveCountEvent = 0x8000;  // notify when `notifyCount` bytes are waiting
inline constexpr int kNotifyCount = 36;

// The results of opening (and of writing to) a port: 0 is success, every failure one negative
// code. The codes are the program's own small integers; com232/port_setup gives each its status
// text, and a code without a text there reads "RS-232 error!".
enum PortResult : int {
  kPortOk = 0,
  kPortSystemError = -1,        // anything the serial layer cannot name
  kPortInvalidNumber = -2,      // the number names no device
  kPortNotOpen = -3,            // an operation on a port that is not open
  kPortIoError = -4,            // the device failed or went away while open
  kPortNotFound = -6,           // no serial port at all
  kPortCannotOpen = -7,         // missing device, no permission, or in use
  kPortInvalidParameter = -13,  // a setting the device does not support
  kPortTimeout = -99,
};

// A serial device present on this machine, as the layer lists it.
struct PortInfo {
  std::string device;        // the name to open: a device path, or a link to one
  std::string systemDevice;  // the device it is, links followed (the same for a plain device)
  int linkNumber = 0;        // n when `device` is the program's own ports/COMn link, else 0
  std::string description;
  std::string manufacturer;
  std::string serialNumber;
  int vendorId = -1;  // USB vendor and product id, -1 when the device has none
  int productId = -1;
  bool operator==(const PortInfo&) const = default;
};

// Called from event processing only, never from another thread: (port, event mask).
using ReceiveHandler = std::function<void(int port, int eventMask)>;
// Called from event processing, once, when an open port's device goes away.
using LostHandler = std::function<void(int port)>;

// A port is closed (never opened, or closed since), open, or lost. On a closed or a lost port
// Write fails as it says, BytesWaiting and Read give 0, no notification comes, and the settings
// and flushes do nothing; Close turns a lost port into a closed one.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;

  // 8N1, no handshake, 4096-byte queues. kPortOk, or the PortResult that says why not. A port
  // that is open or lost is closed first and opened afresh; when that fails it is left closed.
  // A port just opened has nothing waiting, not even what came in while it was closed.
  virtual int Open(int port, int baud) = 0;
  virtual void Close(int port) = 0;
  virtual bool IsOpen(int port) const = 0;
  // The port was open and its device went away (a USB adapter pulled, the line closed): it stays
  // lost, and not open, until it is closed or opened again.
  virtual bool IsLost(int port) const = 0;
  virtual void SetTimeout(int port, double seconds) = 0;
  virtual void SetCtsMode(int port, bool on) = 0;
  // Discards every received byte not yet read.
  virtual void FlushIn(int port) = 0;
  // Takes back nothing Write accepted: those bytes reach the line whole, so that a request is
  // never cut in half (the sensor would take the next request's bytes for its tail). Only hands on
  // output the layer may still hold; with no handshake the line drains by itself.
  virtual void FlushOut(int port) = 0;
  // Bytes accepted for sending; kPortNotOpen for a closed port, kPortIoError for a lost one.
  virtual int Write(int port, const std::uint8_t* data, int count) = 0;
  virtual int BytesWaiting(int port) = 0;
  // Reads up to count bytes that are already waiting; returns how many.
  virtual int Read(int port, std::uint8_t* buffer, int count) = 0;
  // With kReceiveCountEvent in eventMask, the handler is called from event processing whenever at
  // least notifyCount bytes are waiting: once they have come in, however few at a time; when it
  // is installed over bytes already waiting (it is installed again after every raw read, and a
  // reply that came in meanwhile must still be noticed); and again after a call that left that
  // many waiting. Never from inside this call: the count is looked at when the call is due, so
  // bytes read or flushed before then raise nothing. eventMask 0 (and an empty handler) removes
  // the notification, and bytes arriving meanwhile raise none. Opening the port removes it too.
  virtual void InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                          ReceiveHandler handler) = 0;
  // Who hears of a port whose device went away (for every port; an empty handler: nobody).
  virtual void SetLostHandler(LostHandler handler) = 0;

  // Where a port number leads: a serial device by default; after RouteToNetwork(port, host,
  // tcpPort) the number's next Open makes a TCP connection to a serial device server at host and
  // tcpPort instead (the baud rate is then the server's own setting), and an empty host makes it
  // a serial port again. A route outlives Close; it takes effect at the next Open.
  virtual void RouteToNetwork(int port, const std::string& host, int tcpPort) = 0;
  // Why the port's last Open failed, or why it was lost since, in plain words for the operator;
  // empty when it did not fail, or when the layer cannot say more than the result code.
  virtual std::string FailureReason(int port) const = 0;

  // Makes the number's next Open reach `device` (a name ListPorts gave, or any path) instead of
  // the device its number names; an empty device gives the number its own device again.
  virtual void NameDevice(int port, const std::string& device) = 0;
  // The serial devices present now, each name once: the system's serial devices, their stable
  // names (links under /dev/serial/by-id) and the program's ports/COMn links that lead to a
  // device. Looks afresh on every call; an adapter plugged in or out shows at the next call.
  virtual std::vector<PortInfo> ListPorts() const = 0;
};

}  // namespace kvor::com232
