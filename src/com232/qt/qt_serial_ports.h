// The serial layer on QSerialPort, and on QTcpSocket for a port number routed to a serial device
// server. Port numbers map to devices as com232/port_names.h says.
// The receive notification is raised from the Qt event loop only (on readyRead, or posted when
// the count is already waiting), never from another thread and never from inside a call.
// On Linux a reply wakes the program once, not once a byte: a serial terminal is left unwatched
// while the bytes the notification waits for are on their way at the line's rate and then watched
// with its minimum count set to the bytes still missing (read_watch.h); a TCP connection has its
// low-water mark set to them. The bytes the system holds count as waiting all the while and are
// read from it directly.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/serial_port.h"
#include "com232/port_names.h"
#include "com232/qt/low_latency.h"
#include "com232/qt/read_watch.h"

class QSocketNotifier;

namespace kvor::com232 {

class QtSerialPorts : public QObject, public SerialPorts {
  Q_OBJECT
 public:
  // How long a TCP connection may take to come up before Open gives up.
  static constexpr int kConnectTimeoutMs = 3000;

  // Port numbers name the COMn links of `linkFolders` first (com232/port_names).
  explicit QtSerialPorts(LinkFolders linkFolders, QObject* parent = nullptr);
  // Only the links in ports/ beside the program, as a program in a folder of its own has.
  explicit QtSerialPorts(const std::filesystem::path& programDir, QObject* parent = nullptr);
  ~QtSerialPorts() override;

  int Open(int port, int baud) override;
  void Close(int port) override;
  bool IsOpen(int port) const override;
  bool IsLost(int port) const override;
  void SetTimeout(int port, double seconds) override;
  void SetCtsMode(int port, bool on) override;
  void FlushIn(int port) override;
  void FlushOut(int port) override;
  int Write(int port, const std::uint8_t* data, int count) override;
  int BytesWaiting(int port) override;
  int Read(int port, std::uint8_t* buffer, int count) override;
  void InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                  ReceiveHandler handler) override;
  void SetLostHandler(LostHandler handler) override { lostHandler_ = std::move(handler); }
  void RouteToNetwork(int port, const std::string& host, int tcpPort) override;
  std::string FailureReason(int port) const override;
  // The command-line tool names a device path given in place of a number this way too.
  void NameDevice(int port, const std::string& device) override;
  std::vector<PortInfo> ListPorts() const override;

  // Maps a failed open to the program's negative codes.
  static int OpenErrorCode(QSerialPort::SerialPortError error);

 private:
  struct Route {
    std::string host;
    int tcpPort = 0;
  };
  struct Entry {
    std::unique_ptr<QIODevice> device;
    QSerialPort* serial = nullptr;  // the device, when it is a serial port
    QTcpSocket* socket = nullptr;   // the device, when it is a TCP connection
    int eventMask = 0;
    int notifyCount = 0;
    ReceiveHandler handler;
    bool lost = false;  // the device went away while open
    bool notificationPosted = false;
    LatencyRequest latency;  // given back on close
    bool pseudoTerminal = false;
    std::string lostReason;  // what the operator is told when the device goes away
    bool notifying = false;  // inside the handler's call
#ifndef _WIN32
    // A serial terminal's watch, and the port object's own read notifier, which it keeps off
    // while a notification is installed (none: the port object reads as usual).
    std::unique_ptr<ReadWatch> watch;
    QSocketNotifier* objectReads = nullptr;
    int lowWater = 1;  // a socket's SO_RCVLOWAT as last set
#endif
  };
  Entry* Find(int port);
  // Gives the driver's latency setting back and closes the device.
  static void CloseDevice(Entry& entry);
  const Entry* Find(int port) const;
  // A handler is installed and at least its count of bytes is waiting.
  static bool NotificationDue(const Entry& e);
  static bool Counting(const Entry& e);
  // Bytes received and not read yet: the device object's and, on Linux, the system's.
  static int Waiting(const Entry& e);
  // The system's descriptor for direct reads; -1 where bytes are read through the object only.
  static int ReadDescriptor(const Entry& e);
  // Sets what wakes the program next for the installed notification (Linux; elsewhere the device
  // objects announce every arrival).
  void Rearm(int port);
  // The same once this turn of the event loop is over.
  void RearmSoon(int port);
  // The watch says it is time to look.
  void Look(int port);
  // Raises the notification from a later turn of the event loop, when it is due now.
  void PostNotification(int port);
  // Calls the handler when the notification is due (`dueNow`: the caller has just seen that it is).
  void Notify(int port, bool dueNow = false);
  // Hands on what a socket object still holds to the network stack; a serial port object's own
  // write watch sends what it holds.
  static void HandOn(Entry& e);
  // Writes straight to the driver or socket when nothing is queued before: the bytes taken, or -1
  // when it did not try.
  static int WriteDirect(Entry& e, const std::uint8_t* data, int count);
  static bool IsPseudoTerminal(int fd);
  // The port's file descriptor for the driver's flags; -1 where a port has none (Windows).
  static int DescriptorOf(QSerialPort& serial);
  int OpenSerial(int port, int baud);
  int OpenNetwork(int port, const Route& route);
  // Takes the opened device into the port's entry and listens for its data.
  Entry& Keep(int port, std::unique_ptr<QIODevice> device);
  // The device went away while open: stop listening and tell the lost handler from the loop.
  void MarkLost(int port, std::string reason);

  LinkFolders linkFolders_;
  std::map<int, std::string> namedDevices_;
  std::map<int, Entry> ports_;
  std::map<int, Route> routes_;
  std::map<int, std::string> reasons_;
  LostHandler lostHandler_;
  // The last listing and the devices it was made for (qt_port_list: DeviceSignature).
  mutable std::string listedFor_;
  mutable std::vector<PortInfo> listed_;
};

}  // namespace kvor::com232
