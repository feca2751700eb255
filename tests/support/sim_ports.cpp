#include "support/sim_ports.h"

#include <algorithm>
#include <limits>

#include "wire/frame.h"

namespace kvor::test {

namespace {
constexpr std::size_t kQueueBytes = wire::kBufferBytes;
}

SimPorts::SimPorts(VirtualPump& pump) : pump_(pump) {
  pump_.AddSource(this);
}

void SimPorts::Attach(int port, sim::SensorModel& sensor) {
  lines_[port].sensor = &sensor;
}

SimPorts::Line* SimPorts::Find(int port) {
  auto it = lines_.find(port);
  return it == lines_.end() ? nullptr : &it->second;
}
const SimPorts::Line* SimPorts::Find(int port) const {
  auto it = lines_.find(port);
  return it == lines_.end() ? nullptr : &it->second;
}

void SimPorts::Pull(Line& line) {
  if (line.sensor == nullptr) return;
  scratch_.clear();
  line.sensor->TakeDue(pump_.Timer(), line.open ? line.baud : 0, scratch_);
  if (!line.open) return;  // nobody listens on a closed port
  const std::size_t room = kQueueBytes - std::min(kQueueBytes, line.input.size());
  line.input.insert(line.input.end(), scratch_.begin(),
                    scratch_.begin() + static_cast<long>(std::min(room, scratch_.size())));
}

int SimPorts::Open(int port, int baud) {
  int result = com232::kPortOk;
  Line* line = Find(port);
  if (port < 1 || port > 255)
    result = com232::kPortInvalidNumber;
  else if (line == nullptr || line->sensor == nullptr || line->sensor->Vanished())
    result = com232::kPortCannotOpen;
  else if (line->open)
    result = com232::kPortCannotOpen;  // already in use
  if (result == com232::kPortOk) {
    if (line->open) Close(port);  // as the real serial layer does: never opened twice
    Pull(*line);                  // whatever arrived while closed is gone
    line->open = true;
    line->lost = false;
    line->lostReported = false;
    line->baud = baud;
    line->input.clear();
    line->eventMask = 0;
    line->handler = nullptr;
  }
  opens_.push_back({port, baud, result});
  return result;
}

void SimPorts::Close(int port) {
  if (Line* line = Find(port)) {
    line->open = false;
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
  Pull(*line);
  line->input.clear();
}

// Writes reach the sensor model at once; the model accounts for the line time itself, so there is
// never unsent output to discard.
void SimPorts::FlushOut(int) {}

int SimPorts::Write(int port, const std::uint8_t* data, int count) {
  Line* line = Find(port);
  if (line == nullptr || !line->open) return com232::kPortNotOpen;
  if (Lost(*line)) return com232::kPortIoError;
  auto limit = writeLimit_.find(port);
  if (limit != writeLimit_.end() && limit->second >= 0) count = std::min(count, limit->second);
  line->sensor->Receive(data, static_cast<std::size_t>(count), pump_.Timer(), line->baud);
  return count;
}

int SimPorts::BytesWaiting(int port) {
  Line* line = Find(port);
  if (line == nullptr || !line->open || Lost(*line)) return 0;
  Pull(*line);
  return static_cast<int>(line->input.size());
}

int SimPorts::Read(int port, std::uint8_t* buffer, int count) {
  Line* line = Find(port);
  if (line == nullptr || !line->open || Lost(*line) || count <= 0) return 0;
  Pull(*line);
  const int n = std::min(count, static_cast<int>(line->input.size()));
  std::copy_n(line->input.begin(), n, buffer);
  line->input.erase(line->input.begin(), line->input.begin() + n);
  return n;
}

void SimPorts::InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                          com232::ReceiveHandler handler) {
  if (Line* line = Find(port)) {
    line->eventMask = eventMask;
    line->notifyCount = notifyCount;
    line->handler = std::move(handler);
  }
}

double SimPorts::NextDue() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& [port, line] : lines_) {
    if (line.sensor != nullptr) next = std::min(next, line.sensor->NextDueTime());
  }
  return next;
}

void SimPorts::Poll(double) {
  for (auto& [port, line] : lines_) {
    if (Lost(line)) {
      line.lost = true;
      if (!line.lostReported) {
        line.lostReported = true;
        if (lostHandler_) lostHandler_(port);
      }
      continue;  // nothing comes from a lost line
    }
    Pull(line);
    if (!line.open || !line.handler || (line.eventMask & com232::kReceiveCountEvent) == 0) {
      continue;
    }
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
