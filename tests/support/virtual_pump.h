// An event pump on a virtual clock: each ProcessSystemEvents advances time by one step (or less,
// to the next moment something is due), runs the actions scheduled by then and lets the
// simulated line deliver. A 1.5 s time-out costs microseconds and its boundary is exact.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "app/event_pump.h"

namespace kvor::test {

class PumpSource {
 public:
  virtual ~PumpSource() = default;
  // The earliest time at which Poll would have something to do.
  virtual double NextDue() const { return std::numeric_limits<double>::infinity(); }
  // Called from ProcessSystemEvents at the new time: deliver notifications.
  virtual void Poll(double now) = 0;
};

class VirtualPump : public app::EventPump {
 public:
  explicit VirtualPump(double step = 0.001) : step_(step) {}

  void ProcessSystemEvents() override;
  // What is due by the present time happens; the clock stays where it is.
  void ProcessPendingEvents() override;
  double Timer() override { return now_; }
  void Delay(double seconds) override { now_ += seconds; }
  void StartTimer(int id, double seconds, std::function<void()> tick) override;
  void StopTimer(int id) override { timers_.erase(id); }
  bool TimerRunning(int id) const { return timers_.contains(id); }

  void AddSource(PumpSource* source) { sources_.push_back(source); }
  // Runs `action` inside the first ProcessSystemEvents at or after time t, as a user's click would.
  void At(double t, std::function<void()> action);
  void SetStep(double step) { step_ = step; }
  long long Calls() const { return calls_; }

 private:
  struct Scheduled {
    double time;
    std::function<void()> action;
  };
  double now_ = 0.0;
  double step_;
  long long calls_ = 0;
  std::vector<PumpSource*> sources_;
  std::vector<Scheduled> scheduled_;
  struct Periodic {
    double interval;
    double due;
    std::function<void()> tick;
  };
  std::map<int, Periodic> timers_;
};

}  // namespace kvor::test
