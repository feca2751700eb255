// Time and event processing as the program's waits need them. Production: the Qt event loop;
// tests: a virtual clock that lets the simulated sensor deliver what is due.
#pragma once

#include <functional>

namespace kvor::app {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Dispatches pending events once (serial notifications included). May sleep briefly when
  // nothing is pending, so a waiting loop does not spin a core.
  virtual void ProcessSystemEvents() = 0;
  // As ProcessSystemEvents, for a wait that has nothing to do before `deadline` (Timer() seconds)
  // unless an event comes: it may sleep until then, so a slow sensor costs no wake-ups. It may
  // also return earlier with nothing done (a deadline closer than the system's timers can
  // meet is watched, not slept): the caller loops until its deadline.
  virtual void ProcessSystemEventsUntil(double deadline) {
    static_cast<void>(deadline);
    ProcessSystemEvents();
  }
  // Dispatches what is pending now (serial notifications included) and returns at once.
  virtual void ProcessPendingEvents() = 0;
  // Monotonic seconds.
  virtual double Timer() = 0;
  // Pauses without dispatching events.
  virtual void Delay(double seconds) = 0;
  // Calls `tick` from event processing (the idle event loop's included) every `seconds` until
  // StopTimer(id); starting an id that runs restarts it. Never from inside these calls. For
  // what the program watches while a panel is open; nothing is called while no timer runs.
  virtual void StartTimer(int id, double seconds, std::function<void()> tick) = 0;
  virtual void StopTimer(int id) = 0;
};

}  // namespace kvor::app
