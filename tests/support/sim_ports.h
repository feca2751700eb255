// The serial layer of the tests: port numbers connected to simulated sensors in this process,
// on the virtual clock. Received bytes wait in a 4096-byte input queue as an operating system's
// would; the receive notification is raised only from the pump's event processing.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "app/serial_port.h"
#include "sim/sensor_model.h"
#include "support/virtual_pump.h"

namespace kvor::test {

class SimPorts : public com232::SerialPorts, public PumpSource {
 public:
  struct OpenCall {
    int port;
    int baud;
    int result;
  };

  explicit SimPorts(VirtualPump& pump);

  // Connects a sensor to port number `port`; a port with no sensor does not exist.
  void Attach(int port, sim::SensorModel& sensor);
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

  double NextDue() const override;
  void Poll(double now) override;

  const std::vector<OpenCall>& Opens() const { return opens_; }
  int BaudOf(int port) const;
  int NotificationsDelivered() const { return notifications_; }

 private:
  struct Line {
    sim::SensorModel* sensor = nullptr;
    bool open = false;
    int baud = 0;
    double timeout = 0.0;
    std::vector<std::uint8_t> input;  // capped at the 4096-byte queue
    int eventMask = 0;
    int notifyCount = 0;
    com232::ReceiveHandler handler;
    bool lost = false;  // its sensor vanished while it was open; until it is closed or reopened
    bool lostReported = false;
  };
  // The line's sensor vanished while it was open: it stays lost, even if another sensor is attached
  // meanwhile (an adapter plugged in again), until the program closes or reopens it.
  static bool Lost(const Line& line) {
    return line.open && (line.lost || (line.sensor != nullptr && line.sensor->Vanished()));
  }
  Line* Find(int port);
  const Line* Find(int port) const;
  void Pull(Line& line);

  VirtualPump& pump_;
  std::map<int, Line> lines_;
  std::map<int, int> writeLimit_;
  std::vector<OpenCall> opens_;
  std::vector<std::uint8_t> scratch_;
  int notifications_ = 0;
  com232::LostHandler lostHandler_;
};

}  // namespace kvor::test
