// The event pump on the Qt event loop. A wait sleeps in the loop until an event arrives (a serial
// notification, a click) or a short bound passes, so waiting for the sensor costs no CPU.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <map>
#include <memory>

#include "app/event_pump.h"

namespace kvor::app {

class QtEventPump : public EventPump {
 public:
  // A wait sees its time-out at most this late, and the recorder takes a polled sample at most
  // this late; every wake-up that finds nothing to do costs CPU while a slow sensor is answering
  // (serial notifications and clicks wake the loop at once).
  static constexpr int kMaxSleepMs = 10;
  // A wait with a deadline sleeps until it; this bounds that sleep all the same.
  static constexpr int kMaxDeadlineSleepMs = 2000;
  // The last part of a wait with a deadline, shorter than this, is watched one pass of the loop
  // at a time: the timers count in milliseconds, and a sleep would overshoot it by most of one.
  static constexpr double kWatchBelowS = 0.001;

  QtEventPump();
  void ProcessSystemEvents() override;
  void ProcessSystemEventsUntil(double deadline) override;
  void ProcessPendingEvents() override;
  double Timer() override;
  void Delay(double seconds) override;
  void StartTimer(int id, double seconds, std::function<void()> tick) override;
  void StopTimer(int id) override;

 private:
  // The wake-up timer fired as far as its clock goes, its event not delivered (Windows only).
  static bool Overdue(const QTimer& timer);
  QElapsedTimer clock_;
  QTimer wake_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace kvor::app
