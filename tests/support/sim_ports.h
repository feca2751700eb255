// The serial layer of the tests: port numbers connected to simulated sensors in this process,
// on the virtual clock. Received bytes wait in a 4096-byte input queue as an operating system's
// would; the receive notification is raised only from the pump's event processing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/serial_port.h"
#include "sim/sensor_model.h"
#include "support/virtual_pump.h"

namespace kvor::test {

// Whatever is plugged into a simulated port: usually a sensor model, for the serial layer's own
// tests a line end that sends what the test tells it to.
class LineEnd {
 public:
  virtual ~LineEnd() = default;
  // Bytes the PC wrote at `now` at `baud`.
  virtual void Receive(const std::uint8_t* data, std::size_t count, double now, int baud) = 0;
  // Appends every byte that has reached the PC by `now` (`pcBaud` 0: the port is closed).
  virtual void TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out) = 0;
  // The earliest time at which TakeDue would deliver something (+infinity when nothing is due).
  virtual double NextDueTime() const = 0;
  // The line is gone (a pulled adapter).
  virtual bool Vanished() const = 0;
};

class SimPorts : public com232::SerialPorts, public PumpSource {
 public:
  struct OpenCall {
    int port;
    int baud;
    int result;
  };

  explicit SimPorts(VirtualPump& pump);

  // Connects a sensor (or another line end) to port number `port`, in place of whatever was
  // there; a port with nothing attached does not exist.
  void Attach(int port, sim::SensorModel& sensor);
  void Attach(int port, LineEnd& end);
  // Puts a sensor behind a serial device server at host:tcpPort: a port number routed there
  // (RouteToNetwork) reaches it at its next Open; a route to an address without one is refused.
  void AttachNetwork(const std::string& host, int tcpPort, sim::SensorModel& sensor);
  // A serial device of the simulated machine, listed by ListPorts as `info` says, with `end` (a
  // sensor, or nothing that answers) behind it. A port number reaches it as the real layer's do:
  // named to it (NameDevice), as its ports/COMn link (info.linkNumber), or by the fixed rule
  // (its systemDevice); a number attached directly (Attach) reaches that instead. Plugging a
  // name that is plugged in already replaces it.
  void PlugDevice(const com232::PortInfo& info, sim::SensorModel& sensor);
  void PlugDevice(const com232::PortInfo& info, LineEnd* end = nullptr);
  // The device goes away, as an adapter pulled out: a port open on it is lost.
  void UnplugDevice(const std::string& device);
  // Another program has the device open (or lets go of it): opening it fails, "busy", and nothing
  // reaches what is behind it.
  void HoldElsewhere(const std::string& device, bool held) {
    if (held) {
      held_.insert(device);
    } else {
      held_.erase(device);
    }
  }
  // Makes every write on `port` accept only `accepted` bytes (a short write), -1 to stop.
  void LimitWrites(int port, int accepted) { writeLimit_[port] = accepted; }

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
                                  com232::ReceiveHandler handler) override;
  void SetLostHandler(com232::LostHandler handler) override { lostHandler_ = std::move(handler); }
  void RouteToNetwork(int port, const std::string& host, int tcpPort) override;
  std::string FailureReason(int port) const override;
  void NameDevice(int port, const std::string& device) override;
  std::vector<com232::PortInfo> ListPorts() const override;

  double NextDue() const override;
  void Poll(double now) override;

  const std::vector<OpenCall>& Opens() const { return opens_; }
  int BaudOf(int port) const;
  int NotificationsDelivered() const { return notifications_; }
  // How often the program asked for the list of devices.
  int Listings() const { return listings_; }

 private:
  struct Line {
    LineEnd* end = nullptr;        // what the port reaches now
    LineEnd* serialEnd = nullptr;  // what is attached to the number itself
    bool open = false;
    int baud = 0;
    double timeout = 0.0;
    std::vector<std::uint8_t> input;  // capped at the 4096-byte queue
    int eventMask = 0;
    int notifyCount = 0;
    com232::ReceiveHandler handler;
    bool lost = false;  // its far end vanished while it was open; until it is closed or reopened
    bool lostReported = false;
  };
  // The line's far end vanished while it was open: it stays lost, even if another one is attached
  // meanwhile (an adapter plugged in again), until the program closes or reopens it.
  static bool Lost(const Line& line) {
    return line.open && (line.lost || (line.end != nullptr && line.end->Vanished()));
  }
  class DeviceEnd;
  struct Device {
    com232::PortInfo info;
    DeviceEnd* end = nullptr;  // owned by deviceEnds_, which outlives an unplugged device
  };
  // What a serial port number reaches now, or nullptr (with the reason, when there is one).
  LineEnd* SerialEndOf(int port, std::string& reason);
  Line* Find(int port);
  const Line* Find(int port) const;
  void Pull(Line& line);

  VirtualPump& pump_;
  std::map<int, Line> lines_;
  std::vector<std::unique_ptr<LineEnd>> sensorEnds_;  // the sensors attached, as line ends
  std::map<int, int> writeLimit_;
  std::map<int, std::string> routes_;            // port number -> "host:port"
  std::map<std::string, LineEnd*> networkEnds_;  // "host:port" -> the sensor behind it
  std::map<int, std::string> reasons_;
  std::vector<Device> devices_;  // plugged in now, in plugging order
  std::vector<std::unique_ptr<LineEnd>> deviceEnds_;
  std::map<int, std::string> names_;  // port number -> the device named to it
  std::set<std::string> held_;        // devices another program holds
  std::vector<OpenCall> opens_;
  std::vector<std::uint8_t> scratch_;
  int notifications_ = 0;
  mutable int listings_ = 0;
  com232::LostHandler lostHandler_;
};

}  // namespace kvor::test
