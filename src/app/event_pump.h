// Time and event processing as the program's waits need them. Production: the Qt event loop;
// tests: a virtual clock that lets the simulated sensor deliver what is due.
#pragma once

namespace kvor::app {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Dispatches pending events once (serial notifications included). May sleep briefly when
  // nothing is pending, so a waiting loop does not spin a core.
  virtual void ProcessSystemEvents() = 0;
  // As ProcessSystemEvents, for a wait that has nothing to do before `deadline` (Timer() seconds)
  // unless an event comes: it may sleep until then, so a slow sensor costs no wake-ups.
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
};

}  // namespace kvor::app
