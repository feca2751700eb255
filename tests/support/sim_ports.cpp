/*
 * Plays the program's serial layer in memory, with simulated sensors at the far end of numbered
 * ports. Open decides what a port leads to, a network route or a serial end, and stores it in the
 * port's Line. From then on Write hands bytes straight to that end, and Pull moves the bytes due
 * by the pump's virtual time into the line's input queue. The pump drives the rest through NextDue
 * and Poll, which reports lost lines and calls the receive handlers.
 */
#include "support/sim_ports.h"

#include <algorithm>
#include <limits>

#include "com232/port_names.h"
#include "wire/frame.h"

namespace kvor::test {

namespace {

constexpr std::size_t kQueueBytes = wire::kBufferBytes;

class SensorEnd : public LineEnd {
 public:
  explicit SensorEnd(sim::SensorModel& sensor) : sensor_(sensor) {}
  void Receive(const std::uint8_t* data, std::size_t count, double now, int baud) override {
    sensor_.Receive(data, count, now, baud);
  }
  void TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out) override {
    sensor_.TakeDue(now, pcBaud, out);
  }
  double NextDueTime() const override { return sensor_.NextDueTime(); }
  bool Vanished() const override { return sensor_.Vanished(); }

 private:
  sim::SensorModel& sensor_;
};

// A sensor behind a serial device server: the server's serial side runs at the sensor's rate,
// whatever rate the program names when it connects (a TCP connection has none), as kvor-mz-sim
// --tcp has it.
class ServerEnd : public SensorEnd {
 public:
  explicit ServerEnd(sim::SensorModel& sensor) : SensorEnd(sensor), sensor_(sensor) {}
  void Receive(const std::uint8_t* data, std::size_t count, double now, int) override {
    SensorEnd::Receive(data, count, now, sensor_.Baud());
  }
  // A rate of 0 stands for a closed port and has to get through as 0; any other rate is replaced
  // by the sensor's.
  void TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out) override {
    SensorEnd::TakeDue(now, pcBaud == 0 ? 0 : sensor_.Baud(), out);
  }

 private:
  sim::SensorModel& sensor_;
};

}  // namespace

// A plugged device's end of the line: what is behind it until the device is unplugged, then
// gone for good (plugging the device in again makes a new one).
class SimPorts::DeviceEnd : public LineEnd {
 public:
  // With nothing behind it the device still opens: it swallows what is written, sends nothing and
  // has not vanished until it is unplugged.
  explicit DeviceEnd(LineEnd* behind) : behind_(behind) {}
  void Unplug() { plugged_ = false; }
  void Receive(const std::uint8_t* data, std::size_t count, double now, int baud) override {
    if (plugged_ && behind_ != nullptr) behind_->Receive(data, count, now, baud);
  }
  void TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out) override {
    if (plugged_ && behind_ != nullptr) behind_->TakeDue(now, pcBaud, out);
  }
  double NextDueTime() const override {
    return plugged_ && behind_ != nullptr ? behind_->NextDueTime()
                                          : std::numeric_limits<double>::infinity();
  }
  bool Vanished() const override {
    return !plugged_ || (behind_ != nullptr && behind_->Vanished());
  }

 private:
  LineEnd* behind_;
  bool plugged_ = true;
};

SimPorts::SimPorts(VirtualPump& pump) : pump_(pump) {
  pump_.AddSource(this);
}

void SimPorts::Attach(int port, sim::SensorModel& sensor) {
  sensorEnds_.push_back(std::make_unique<SensorEnd>(sensor));
  Attach(port, *sensorEnds_.back());
}

// serialEnd remembers the attached end, while `end` is what the port leads to now. Open may point
// `end` at a network server and later needs serialEnd to find the way back.
void SimPorts::Attach(int port, LineEnd& end) {
  lines_[port].end = lines_[port].serialEnd = &end;
}

void SimPorts::PlugDevice(const com232::PortInfo& info, sim::SensorModel& sensor) {
  sensorEnds_.push_back(std::make_unique<SensorEnd>(sensor));
  PlugDevice(info, sensorEnds_.back().get());
}

// Plugging in a device name that is already there replaces the old device. The old DeviceEnd stays
// in deviceEnds_, so a line still pointing at it sees a vanished device, not a dangling pointer.
void SimPorts::PlugDevice(const com232::PortInfo& info, LineEnd* end) {
  UnplugDevice(info.device);
  deviceEnds_.push_back(std::make_unique<DeviceEnd>(end));
  devices_.push_back({info, static_cast<DeviceEnd*>(deviceEnds_.back().get())});
}

void SimPorts::UnplugDevice(const std::string& device) {
  for (auto it = devices_.begin(); it != devices_.end(); ++it) {
    if (it->info.device == device) {
      it->end->Unplug();
      devices_.erase(it);
      return;
    }
  }
}

void SimPorts::NameDevice(int port, const std::string& device) {
  if (device.empty()) {
    names_.erase(port);
  } else {
    names_[port] = device;
  }
}

std::vector<com232::PortInfo> SimPorts::ListPorts() const {
  ++listings_;
  std::vector<com232::PortInfo> list;
  for (const Device& d : devices_) list.push_back(d.info);
  return list;
}

// Tries four sources in turn: the device named for the port, the attached end, a device with this
// link number, and a device that is the standard one for the port. Null with an empty reason means
// that nothing was found.
LineEnd* SimPorts::SerialEndOf(int port, std::string& reason) {
  // A device another program holds opens for nobody else, as the real layer says it.
  const auto plugged = [this, &reason](auto match) -> LineEnd* {
    // The first match decides, even when it is held; no later device is tried in its place.
    for (const Device& d : devices_) {
      if (!match(d.info)) continue;
      if (!held_.contains(d.info.device)) return d.end;
      reason = "busy, another program holds it";
      return nullptr;
    }
    return nullptr;
  };
  // A named port does not fall back: when its device is missing or busy, an attached sensor is not
  // used either.
  if (auto named = names_.find(port); named != names_.end()) {
    LineEnd* end = plugged([&](const com232::PortInfo& i) { return i.device == named->second; });
    if (end == nullptr && reason.empty()) reason = "no such device " + named->second;
    return end;
  }
  if (const Line* line = Find(port); line != nullptr && line->serialEnd != nullptr) {
    return line->serialEnd;
  }
  // A reason without an end means the device is there but busy, which also ends the search.
  if (LineEnd* end = plugged([&](const auto& i) { return i.linkNumber == port; });
      end != nullptr || !reason.empty()) {
    return end;
  }
  const std::string standard = com232::StandardDeviceOf(port);
  if (standard.empty()) return nullptr;
  return plugged([&](const auto& i) { return i.systemDevice == standard; });
}

namespace {
std::string NetworkKey(const std::string& host, int tcpPort) {
  return host + ":" + std::to_string(tcpPort);
}
}  // namespace

void SimPorts::AttachNetwork(const std::string& host, int tcpPort, sim::SensorModel& sensor) {
  sensorEnds_.push_back(std::make_unique<ServerEnd>(sensor));
  networkEnds_[NetworkKey(host, tcpPort)] = sensorEnds_.back().get();
}

// Takes effect at the next Open; a line already open keeps its end. An empty host removes the
// route.
void SimPorts::RouteToNetwork(int port, const std::string& host, int tcpPort) {
  if (host.empty()) {
    routes_.erase(port);
  } else {
    routes_[port] = NetworkKey(host, tcpPort);
  }
}

std::string SimPorts::FailureReason(int port) const {
  auto it = reasons_.find(port);
  return it == reasons_.end() ? std::string() : it->second;
}

SimPorts::Line* SimPorts::Find(int port) {
  auto it = lines_.find(port);
  return it == lines_.end() ? nullptr : &it->second;
}
const SimPorts::Line* SimPorts::Find(int port) const {
  auto it = lines_.find(port);
  return it == lines_.end() ? nullptr : &it->second;
}

// Takes from the far end all that is due by now. Every way of looking at the input calls this
// first, so bytes show up at the right virtual time even between polls.
void SimPorts::Pull(Line& line) {
  if (line.end == nullptr) return;
  scratch_.clear();
  line.end->TakeDue(pump_.Timer(), line.open ? line.baud : 0, scratch_);
  if (!line.open) return;  // nobody listens on a closed port
  // The queue is bounded and the newest bytes are the ones lost: with room for 10 and 16 due, the
  // first 10 go in and 6 are dropped.
  const std::size_t room = kQueueBytes - std::min(kQueueBytes, line.input.size());
  line.input.insert(line.input.end(), scratch_.begin(),
                    scratch_.begin() + static_cast<long>(std::min(room, scratch_.size())));
}

int SimPorts::Open(int port, int baud) {
  int result = com232::kPortOk;
  Line* line = nullptr;
  if (port < 1 || port > 255) {
    result = com232::kPortInvalidNumber;
  } else {
    // As the real serial layer does: an open or lost port is closed first and opened afresh, and
    // when that fails it is left closed.
    Close(port);
    reasons_.erase(port);
    if (auto route = routes_.find(port); route != routes_.end()) {
      auto server = networkEnds_.find(route->second);
      // The entry is made even when the server is unknown, so a refused route leaves a line
      // without an end, and the check below turns that into a failed open.
      lines_[port].end = server == networkEnds_.end() ? nullptr : server->second;
      if (lines_[port].end == nullptr) reasons_[port] = "connection refused by " + route->second;
    } else {
      std::string reason;
      LineEnd* end = SerialEndOf(port, reason);
      // An existing line is updated even with null, or it would keep the end of an earlier open. A
      // port never seen and leading nowhere gets no entry.
      if (end != nullptr || Find(port) != nullptr) lines_[port].end = end;
      if (!reason.empty()) reasons_[port] = reason;
    }
    line = Find(port);
    if (line == nullptr || line->end == nullptr || line->end->Vanished()) {
      result = com232::kPortCannotOpen;
    }
  }
  // Pull has to come before `open` is set: on a closed line it throws the bytes away, on an open
  // one it would queue them.
  if (result == com232::kPortOk) {
    Pull(*line);  // whatever arrived while closed is gone
    line->open = true;
    line->baud = baud;
  }
  // Every attempt is recorded with its result, those with an invalid number too.
  opens_.push_back({port, baud, result});
  return result;
}

// Resetting the lost flags lets a later loss on the same port be reported again. The end stays, so
// a closed line is still drained by Poll.
void SimPorts::Close(int port) {
  if (Line* line = Find(port)) {
    line->open = false;
    line->lost = false;
    line->lostReported = false;
    line->input.clear();
    line->eventMask = 0;
    line->handler = nullptr;
  }
}

bool SimPorts::IsOpen(int port) const {
  const Line* line = Find(port);
  return line != nullptr && line->open && !Lost(*line);
}

bool SimPorts::IsLost(int port) const {
  const Line* line = Find(port);
  return line != nullptr && Lost(*line);
}

void SimPorts::SetTimeout(int port, double seconds) {
  if (Line* line = Find(port)) line->timeout = seconds;
}

void SimPorts::SetCtsMode(int, bool) {}

void SimPorts::FlushIn(int port) {
  Line* line = Find(port);
  if (line == nullptr || !line->open) return;
  // Bytes already due but not yet fetched belong to the flush too; without this they would turn up
  // in the next read.
  Pull(*line);
  line->input.clear();
}

// What Write took is never taken back (serial_port.h): the far end has it already, and the
// sensor model puts it on the line at the line's pace itself.
void SimPorts::FlushOut(int) {}

int SimPorts::Write(int port, const std::uint8_t* data, int count) {
  Line* line = Find(port);
  if (line == nullptr || !line->open) return com232::kPortNotOpen;
  if (Lost(*line)) return com232::kPortIoError;
  // A limit makes a short write: with 5 set and 12 bytes given, the far end gets 5 and 5 is
  // returned. A negative limit counts as none.
  auto limit = writeLimit_.find(port);
  if (limit != writeLimit_.end() && limit->second >= 0) count = std::min(count, limit->second);
  line->end->Receive(data, static_cast<std::size_t>(count), pump_.Timer(), line->baud);
  return count;
}

int SimPorts::BytesWaiting(int port) {
  Line* line = Find(port);
  if (line == nullptr || !line->open || Lost(*line)) return 0;
  Pull(*line);
  return static_cast<int>(line->input.size());
}

// Does not wait: asked for 8 bytes with 3 there, it returns 3 at once.
int SimPorts::Read(int port, std::uint8_t* buffer, int count) {
  Line* line = Find(port);
  if (line == nullptr || !line->open || Lost(*line) || count <= 0) return 0;
  Pull(*line);
  const int n = std::min(count, static_cast<int>(line->input.size()));
  std::copy_n(line->input.begin(), n, buffer);
  line->input.erase(line->input.begin(), line->input.begin() + n);
  return n;
}

// Ignored on a port that is not open. Close drops the handler, so it has to be installed again
// after each Open.
void SimPorts::InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                          com232::ReceiveHandler handler) {
  if (Line* line = Find(port); line != nullptr && line->open) {
    line->eventMask = eventMask;
    line->notifyCount = notifyCount;
    line->handler = std::move(handler);
  }
}

// Closed lines count too, as their bytes also fall due and are discarded by Poll. Infinity means
// that nothing is coming.
double SimPorts::NextDue() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& [port, line] : lines_) {
    if (line.end != nullptr) next = std::min(next, line.end->NextDueTime());
  }
  return next;
}

void SimPorts::Poll(double) {
  for (auto& [port, line] : lines_) {
    if (Lost(line)) {
      line.lost = true;
      if (!line.lostReported) {
        // Set before the call because the handler may close or reopen the port, which clears the
        // flag; set afterwards, it would hide the next loss.
        line.lostReported = true;
        if (lostHandler_) lostHandler_(port);
      }
      continue;  // nothing comes from a lost line
    }
    Pull(line);
    if (!line.open || !line.handler || (line.eventMask & com232::kReceiveCountEvent) == 0) {
      continue;
    }
    // Depends on the level, not on new arrivals: with a count of 10, 7 bytes call nobody, while 12
    // left unread call the handler again at every poll.
    if (static_cast<int>(line.input.size()) >= line.notifyCount) {
      ++notifications_;
      // The handler may reinstall or remove itself; call a copy.
      auto handler = line.handler;
      handler(port, com232::kReceiveCountEvent);
    }
  }
}

int SimPorts::BaudOf(int port) const {
  const Line* line = Find(port);
  return line != nullptr && line->open ? line->baud : 0;
}

}  // namespace kvor::test
