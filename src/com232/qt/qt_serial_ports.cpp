// PLATFORM FILE: on Linux a request goes straight to the driver or socket and the driver is asked
// for low latency; on Windows the port objects write (see WriteDirect).
#include "com232/qt/qt_serial_ports.h"

#ifndef _WIN32
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "com232/port_names.h"
#include "com232/qt/qt_link_errors.h"
#include "com232/qt/qt_port_list.h"
#include "wire/frame.h"

namespace kvor::com232 {

QtSerialPorts::QtSerialPorts(LinkFolders linkFolders, QObject* parent)
    : QObject(parent), linkFolders_(std::move(linkFolders)) {}

QtSerialPorts::QtSerialPorts(const std::filesystem::path& programDir, QObject* parent)
    : QtSerialPorts(LinkFolders{programDir / "ports"}, parent) {}

QtSerialPorts::~QtSerialPorts() {
  for (auto& [port, entry] : ports_) {
    if (entry.device) CloseDevice(entry);
  }
}

QtSerialPorts::Entry* QtSerialPorts::Find(int port) {
  auto it = ports_.find(port);
  return it == ports_.end() || !it->second.device ? nullptr : &it->second;
}

const QtSerialPorts::Entry* QtSerialPorts::Find(int port) const {
  auto it = ports_.find(port);
  return it == ports_.end() || !it->second.device ? nullptr : &it->second;
}

int QtSerialPorts::OpenErrorCode(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::NoError:
      return kPortOk;
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
      return kPortCannotOpen;
    case QSerialPort::UnsupportedOperationError:
      return kPortInvalidParameter;
    case QSerialPort::TimeoutError:
      return kPortTimeout;
    case QSerialPort::NotOpenError:
      return kPortNotOpen;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
      return kPortIoError;
    default:
      return kPortSystemError;
  }
}

void QtSerialPorts::RouteToNetwork(int port, const std::string& host, int tcpPort) {
  if (host.empty()) {
    routes_.erase(port);
  } else {
    routes_[port] = Route{host, tcpPort};
  }
}

std::string QtSerialPorts::FailureReason(int port) const {
  auto it = reasons_.find(port);
  return it == reasons_.end() ? std::string() : it->second;
}

void QtSerialPorts::NameDevice(int port, const std::string& device) {
  if (device.empty()) {
    namedDevices_.erase(port);
  } else {
    namedDevices_[port] = device;
  }
}

std::vector<PortInfo> QtSerialPorts::ListPorts() const {
  // The picker asks once a second, from the event loop and from inside the waits for the sensor:
  // the system is asked only when a device came or went since.
  const std::filesystem::path byId = "/dev/serial/by-id";
  std::string signature = DeviceSignature(linkFolders_, byId);
  if (signature != listedFor_ || listedFor_.empty()) {
    listed_ = ListSerialDevices(linkFolders_, byId);
    listedFor_ = std::move(signature);
  }
  return listed_;
}

int QtSerialPorts::Open(int port, int baud) {
  Close(port);  // a port is never opened twice; a lost one is closed even when this open fails
  reasons_.erase(port);
  if (auto route = routes_.find(port); route != routes_.end())
    return OpenNetwork(port, route->second);
  return OpenSerial(port, baud);
}

int QtSerialPorts::OpenSerial(int port, int baud) {
  const auto named = namedDevices_.find(port);
  const std::string device =
      named != namedDevices_.end() ? named->second : DeviceOf(port, linkFolders_);
  if (device.empty()) return kPortInvalidNumber;

  auto serial = std::make_unique<QSerialPort>();
  serial->setPortName(QString::fromStdString(device));
  serial->setReadBufferSize(static_cast<qint64>(wire::kBufferBytes));
  if (!serial->open(QIODevice::ReadWrite)) {
    reasons_[port] = SerialOpenReason(serial->error(), device);
    return OpenErrorCode(serial->error());
  }
  const bool configured = serial->setBaudRate(baud) && serial->setDataBits(QSerialPort::Data8) &&
                          serial->setParity(QSerialPort::NoParity) &&
                          serial->setStopBits(QSerialPort::OneStop) &&
                          serial->setFlowControl(QSerialPort::NoFlowControl);
  if (!configured) {
    reasons_[port] = SerialOpenReason(QSerialPort::UnsupportedOperationError, device);
    serial->close();
    return kPortInvalidParameter;
  }
  // A fresh start: what came in while nobody listened is not for this session (a pseudo-terminal
  // keeps it across a close).
  serial->clear(QSerialPort::Input);
  const LatencyRequest latency = AskLowLatency(DescriptorOf(*serial), SystemSerialFlags());

  QSerialPort* raw = serial.get();
  connect(raw, &QSerialPort::errorOccurred, this,
          [this, port, device](QSerialPort::SerialPortError e) {
            // The device vanished (unplugged adapter, simulator gone). A hung-up line reads as
            // readable with nothing to read, which Qt reports as a read error on every turn of
            // the event loop before a write finally says "resource error": both mean the port is
            // gone. Stop listening at once, so that nothing spins while the port is away and the
            // waits end now.
            if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
            MarkLost(port, SerialOpenReason(QSerialPort::ResourceError, device));
          });
  Entry& entry = Keep(port, std::move(serial));
  entry.serial = raw;
  entry.latency = latency;
  entry.pseudoTerminal = IsPseudoTerminal(DescriptorOf(*raw));
  entry.lostReason = SerialOpenReason(QSerialPort::ResourceError, device);
#ifndef _WIN32
  // The port object reads through a notifier of its own; found, it is kept off while the watch
  // decides when to look. Not found (another build of the port object), the object reads as it
  // always has and every arrival is announced.
  const qintptr fd = raw->handle();
  for (QSocketNotifier* n : raw->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
    if (n->type() == QSocketNotifier::Read && n->socket() == fd) entry.objectReads = n;
  }
  if (entry.objectReads != nullptr) {
    entry.watch = std::make_unique<ReadWatch>(static_cast<int>(fd), [this, port] { Look(port); });
    entry.watch->SetCharacterTime(10.0 / std::max(baud, 1));
    if (!entry.watch->Usable()) entry.watch.reset();
  }
#endif
  return kPortOk;
}

int QtSerialPorts::OpenNetwork(int port, const Route& route) {
  const std::string address = route.host + ":" + std::to_string(route.tcpPort);
  if (route.tcpPort < 1 || route.tcpPort > 65535) {
    reasons_[port] = "TCP port must be 1 to 65535";
    return kPortInvalidParameter;
  }
  if (NeverResolves(route.host)) {
    reasons_[port] = TcpReason(QAbstractSocket::HostNotFoundError, address);
    return TcpOpenErrorCode(QAbstractSocket::HostNotFoundError);
  }
  auto socket = std::make_unique<QTcpSocket>();
  socket->setReadBufferSize(static_cast<qint64>(wire::kBufferBytes));
  // A request is one small write: sent at once, not held back to be joined with the next.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket->connectToHost(QString::fromStdString(route.host), static_cast<quint16>(route.tcpPort));
  // Bounded: a host that never answers costs this much and no more.
  if (!socket->waitForConnected(kConnectTimeoutMs)) {
    const QAbstractSocket::SocketError error = socket->error();
    reasons_[port] = TcpReason(error, address);
    socket->abort();
    return TcpOpenErrorCode(error);
  }
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

  QTcpSocket* raw = socket.get();
  connect(raw, &QAbstractSocket::errorOccurred, this,
          [this, port, address](QAbstractSocket::SocketError e) {
            MarkLost(port, TcpReason(e, address));
          });
  connect(raw, &QAbstractSocket::disconnected, this, [this, port, address] {
    MarkLost(port, TcpReason(QAbstractSocket::RemoteHostClosedError, address));
  });
  Entry& entry = Keep(port, std::move(socket));
  entry.socket = raw;
  entry.lostReason = TcpReason(QAbstractSocket::RemoteHostClosedError, address);
  return kPortOk;
}

QtSerialPorts::Entry& QtSerialPorts::Keep(int port, std::unique_ptr<QIODevice> device) {
  connect(device.get(), &QIODevice::readyRead, this, [this, port] { Notify(port); });
  Entry& entry = ports_[port];
  entry = Entry{};
  entry.device = std::move(device);
  return entry;
}

void QtSerialPorts::MarkLost(int port, std::string reason) {
  Entry* entry = Find(port);
  if (entry == nullptr || entry->lost) return;
  entry->lost = true;
  reasons_[port] = std::move(reason);
  entry->device->disconnect(this);
#ifndef _WIN32
  entry->watch.reset();
  entry->objectReads = nullptr;
#endif
  entry->device->close();
  // Told from the event loop, not from inside the device's own signal.
  QTimer::singleShot(0, this, [this, port] {
    if (lostHandler_ && IsLost(port)) lostHandler_(port);
  });
}

void QtSerialPorts::Close(int port) {
  auto it = ports_.find(port);
  if (it == ports_.end()) return;
  if (it->second.device) {
    it->second.device->disconnect(this);
    CloseDevice(it->second);
    // Deleted later: Close may run inside one of this port's own signals.
    it->second.device.release()->deleteLater();
  }
  ports_.erase(it);
}

void QtSerialPorts::CloseDevice(Entry& entry) {
  if (entry.serial != nullptr && entry.serial->isOpen()) {
    RestoreLatency(DescriptorOf(*entry.serial), entry.latency, SystemSerialFlags());
  }
  entry.latency = {};
#ifndef _WIN32
  entry.watch.reset();  // never watching a descriptor that is closed
  entry.objectReads = nullptr;
#endif
  entry.device->close();
}

bool QtSerialPorts::IsOpen(int port) const {
  const Entry* e = Find(port);
  return e != nullptr && !e->lost && e->device->isOpen();
}

bool QtSerialPorts::IsLost(int port) const {
  const Entry* e = Find(port);
  return e != nullptr && e->lost;
}

// Reads and writes never block here: reads take only what is waiting and writes are handed to
// the driver at once, so the time-out has nothing to bound.
void QtSerialPorts::SetTimeout(int, double) {}

void QtSerialPorts::SetCtsMode(int port, bool on) {
  if (Entry* e = Find(port); e != nullptr && e->serial != nullptr && e->device->isOpen()) {
    e->serial->setFlowControl(on ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
  }
}

void QtSerialPorts::FlushIn(int port) {
  Entry* e = Find(port);
  if (e == nullptr || !e->device->isOpen()) return;
  if (e->serial != nullptr) {
    e->serial->clear(QSerialPort::Input);
  } else {
    // A socket has no driver queue to clear: what is received is read.
    e->device->readAll();
#ifndef _WIN32
    std::uint8_t sink[512];
    const int fd = ReadDescriptor(*e);
    while (fd >= 0 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
#endif
  }
  RearmSoon(port);
}

// Output is never taken back: bytes Write reported written are on their way to the sensor, and
// discarding the part the driver has not sent yet would cut a request in half (on a slow line the
// whole frame is still in the driver right after the write). The sensor would then take the next
// request's bytes for that frame's tail. What is left to do is to hand on anything a socket
// object still holds (see HandOn).
void QtSerialPorts::FlushOut(int port) {
  Entry* e = Find(port);
  if (e != nullptr && !e->lost && e->device->isOpen() && e->device->bytesToWrite() > 0) HandOn(*e);
}

// A serial port object holds bytes only when the driver's queue was full (flow control holding
// the line, a stalled adapter): its write watch sends them as the driver makes room. Pressing it
// to write now would fail on the full queue, and that failure reads as a device gone away.
void QtSerialPorts::HandOn(Entry& e) {
  if (e.socket != nullptr) e.socket->flush();
#ifdef _WIN32
  // There the serial port object hands its bytes to an overlapped write, which a full queue does
  // not fail; left to itself it would start that write only at the next turn of the event loop.
  if (e.serial != nullptr) e.serial->flush();
#endif
}

#ifdef _WIN32

// A serial port is an overlapped handle there, owned by the port object, and a socket a Winsock
// handle: both are written through their objects (Write hands the bytes on at once). No device
// there is a pseudo-terminal, and none has a descriptor.
int QtSerialPorts::WriteDirect(Entry&, const std::uint8_t*, int) {
  return -1;
}

bool QtSerialPorts::IsPseudoTerminal(int) {
  return false;
}

int QtSerialPorts::DescriptorOf(QSerialPort&) {
  return -1;
}

#else

// A request goes to the driver (or the network stack) in one system call of its own. Handed to the
// device object instead, it would switch that object's write watch on and off around every
// request, and each switch wakes the event loop once more: time between a reply and the next
// request. Nothing is written past bytes the object still holds, so the order stays.
// Returns the bytes taken (0 when the driver took none), or -1 when it was not tried because the
// object holds bytes still to go.
int QtSerialPorts::WriteDirect(Entry& e, const std::uint8_t* data, int count) {
  if (e.device->bytesToWrite() > 0) return -1;
  ssize_t n = -1;
  if (e.serial != nullptr && e.serial->handle() >= 0) {
    do {
      n = ::write(e.serial->handle(), data, static_cast<std::size_t>(count));
    } while (n < 0 && errno == EINTR);
  } else if (e.socket != nullptr && e.socket->socketDescriptor() >= 0 &&
             e.socket->state() == QAbstractSocket::ConnectedState) {
    do {
      n = ::send(static_cast<int>(e.socket->socketDescriptor()), data,
                 static_cast<std::size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
  } else {
    return -1;
  }
  return n < 0 ? 0 : static_cast<int>(n);
}

// Unix98 pseudo-terminals: the simulator's ports and the virtual serial ports of test benches.
bool QtSerialPorts::IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned int majorNumber = major(st.st_rdev);
  return majorNumber >= 136 && majorNumber <= 143;
}

int QtSerialPorts::DescriptorOf(QSerialPort& serial) {
  return static_cast<int>(serial.handle());
}

#endif

int QtSerialPorts::Write(int port, const std::uint8_t* data, int count) {
  Entry* e = Find(port);
  if (e == nullptr) return kPortNotOpen;
  if (e->lost || !e->device->isOpen()) return kPortIoError;
  if (count <= 0) return 0;
  const int direct = WriteDirect(*e, data, count);
  if (direct == count) {
    // A pseudo-terminal passes the bytes on from a kernel worker, which the traces of this
    // program show woken on the writer's core: let it run now, before whatever the program does
    // next (a redraw) holds the request back. A real port's driver sends from within the write.
#ifndef _WIN32
    if (e->pseudoTerminal) sched_yield();
    if (e->watch) {
      e->watch->Written(count);
      Rearm(port);
    }
#endif
    return count;
  }
  // The rest of a request the driver took only in part (or not at all) goes from the device's
  // write watch when there is room; a device that went away says so from there all the same.
  const int taken = std::max(direct, 0);
  const qint64 n = e->device->write(reinterpret_cast<const char*>(data) + taken, count - taken);
  if (n < 0) return taken > 0 ? taken : kPortIoError;
  HandOn(*e);
  return taken + static_cast<int>(n);
}

int QtSerialPorts::BytesWaiting(int port) {
  Entry* e = Find(port);
  if (e == nullptr || e->lost || !e->device->isOpen()) return 0;
  return std::min(Waiting(*e), static_cast<int>(wire::kBufferBytes));
}

int QtSerialPorts::ReadDescriptor(const Entry& e) {
#ifdef _WIN32
  (void)e;
  return -1;
#else
  if (e.watch) return static_cast<int>(e.serial->handle());
  if (e.socket != nullptr && e.socket->state() == QAbstractSocket::ConnectedState) {
    return static_cast<int>(e.socket->socketDescriptor());
  }
  return -1;
#endif
}

int QtSerialPorts::Waiting(const Entry& e) {
  const auto held = static_cast<int>(std::min<qint64>(e.device->bytesAvailable(), INT_MAX / 2));
#ifndef _WIN32
  int queued = 0;
  if (const int fd = ReadDescriptor(e); fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0) {
    return held + std::max(queued, 0);
  }
#endif
  return held;
}

int QtSerialPorts::Read(int port, std::uint8_t* buffer, int count) {
  Entry* e = Find(port);
  if (e == nullptr || e->lost || !e->device->isOpen() || count <= 0) return 0;
  // What the device object holds came first. Asking it for no more than that keeps it from
  // reading the device itself.
  const int held = static_cast<int>(std::min<qint64>(e->device->bytesAvailable(), count));
  int got = 0;
  if (held > 0) {
    const qint64 n = e->device->read(reinterpret_cast<char*>(buffer), held);
    got = n < 0 ? 0 : static_cast<int>(n);
  }
#ifndef _WIN32
  const int fd = ReadDescriptor(*e);
  if (fd >= 0 && got < count) {
    ssize_t n = -1;
    do {
      n = e->socket != nullptr
              ? ::recv(fd, buffer + got, static_cast<std::size_t>(count - got), MSG_DONTWAIT)
              : ::read(fd, buffer + got, static_cast<std::size_t>(count - got));
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      got += static_cast<int>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      // Nothing more will come: a hung-up terminal reads as its end, a closed connection too.
      MarkLost(port, e->lostReason);
      return got;
    }
  }
  if (!e->notifying) RearmSoon(port);
#endif
  return got;
}

void QtSerialPorts::InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                               ReceiveHandler handler) {
  Entry* e = Find(port);
  if (e == nullptr) return;
  e->eventMask = eventMask;
  e->notifyCount = notifyCount;
  e->handler = std::move(handler);
  // A reply may be waiting already (it came in while the handler was off, during a raw read):
  // readyRead has been and gone for it, so the notification is posted, to be raised from the
  // event loop like every other one.
  PostNotification(port);
  Rearm(port);
}

bool QtSerialPorts::Counting(const Entry& e) {
  return e.handler && (e.eventMask & kReceiveCountEvent) != 0 && !e.lost && e.device->isOpen();
}

bool QtSerialPorts::NotificationDue(const Entry& e) {
  return Counting(e) && Waiting(e) >= e.notifyCount;
}

void QtSerialPorts::Rearm(int port) {
#ifdef _WIN32
  (void)port;
#else
  Entry* e = Find(port);
  if (e == nullptr || e->lost || !e->device->isOpen()) return;
  const auto held = static_cast<int>(std::min<qint64>(e->device->bytesAvailable(), INT_MAX));
  if (e->watch) {
    // No notification installed: the port object reads and announces every arrival, as before.
    const bool counting = Counting(*e);
    e->objectReads->setEnabled(!counting);
    if (counting) {
      // Counted against the driver's queue: what the object holds is in already. A count that
      // is all there makes the terminal readable at once.
      e->watch->Want(e->notifyCount - held);
    } else {
      e->watch->Off();
    }
    return;
  }
  const int need = Counting(*e) ? e->notifyCount - Waiting(*e) : 0;
  if (const int fd = ReadDescriptor(*e); fd >= 0 && e->socket != nullptr) {
    // The system reports the connection readable once this many bytes are in (and at once on a
    // hang-up), and only then wakes the program.
    // Counted against the system's queue: what the object holds is in already.
    const int mark = need > 0 ? std::max(e->notifyCount - held, 1) : 1;
    if (mark != e->lowWater && setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &mark, sizeof mark) == 0) {
      e->lowWater = mark;
    }
    if (need <= 0 && Counting(*e)) PostNotification(port);
  }
#endif
}

void QtSerialPorts::Look(int port) {
  Entry* e = Find(port);
  if (e == nullptr) return;
  if (NotificationDue(*e)) {
    Notify(port, true);
    return;
  }
#ifndef _WIN32
  if (e->watch && (e->watch->HungUp() || e->watch->DriverWaiting() < 0)) {
    MarkLost(port, e->lostReason);
    return;
  }
#endif
  Rearm(port);
}

void QtSerialPorts::PostNotification(int port) {
  Entry* e = Find(port);
  if (e == nullptr || e->notificationPosted || !NotificationDue(*e)) return;
  e->notificationPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this, port] {
        if (Entry* posted = Find(port)) {
          posted->notificationPosted = false;
          Notify(port);
        }
      },
      Qt::QueuedConnection);
}

void QtSerialPorts::Notify(int port, bool dueNow) {
  Entry* e = Find(port);
  if (e == nullptr) return;
  // Looked at again now: the bytes may have been read or flushed since they were announced.
  if (!dueNow && !NotificationDue(*e)) {
    RearmSoon(port);
    return;
  }
  auto handler = e->handler;  // the handler may reinstall or remove itself
  e->notifying = true;
  handler(port, kReceiveCountEvent);
  if (Entry* after = Find(port)) after->notifying = false;
  // A handler that left the count waiting hears of it again at the next turn of the loop, as it
  // would if the bytes had only just come in.
  PostNotification(port);
  RearmSoon(port);
}

// What comes next is mostly the next request, whose line time decides how to watch: the watch is
// set once this turn of the loop is over (a request written before then sets it at once), not
// once for every call on the way.
void QtSerialPorts::RearmSoon(int port) {
#ifndef _WIN32
  if (Entry* e = Find(port); e != nullptr && e->watch) {
    e->watch->Soon();
    return;
  }
#endif
  Rearm(port);
}

}  // namespace kvor::com232
