#include "app/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace kvor::app {

QtEventPump::QtEventPump() {
  clock_.start();
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
}

void QtEventPump::ProcessSystemEvents() {
  // Pending events are dispatched at once; with none pending the loop sleeps until one comes,
  // and the single-shot timer bounds that sleep so time-outs are still seen. It is armed only
  // when it is not already running, so a busy exchange loop does not re-register it each pass.
  // A wait with a far deadline may have set it later: the bound holds for this wait.
  if (!wake_.isActive() || wake_.remainingTime() > kMaxSleepMs || Overdue(wake_)) {
    wake_.start(kMaxSleepMs);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Windows: the loop can wake for a timer's event and return before it delivers it, leaving the
// timer active at 0 ms from then on, and that left-over event wakes nothing (seen under wine):
// a wait relying on it would never end. Such a timer is started again, which bounds the sleep.
// Elsewhere a timer's event is delivered in the turn it wakes.
bool QtEventPump::Overdue(const QTimer& timer) {
#ifdef _WIN32
  return timer.isActive() && timer.remainingTime() == 0;
#else
  (void)timer;
  return false;
#endif
}

void QtEventPump::ProcessSystemEventsUntil(double deadline) {
  // The wake-up is set at the last whole millisecond before the deadline, and the rest is
  // watched one pass of the loop at a time (the caller loops until its deadline): the timers
  // count in milliseconds, and rounding the sleep up would overshoot by most of one. An event
  // before it ends the sleep as usual. A timer already set sooner stays.
  const double left = deadline - Timer();
  if (left < kWatchBelowS) {
    ProcessPendingEvents();
    return;
  }
  const int ms = std::clamp(static_cast<int>(std::floor(left * 1000.0)), 1, kMaxDeadlineSleepMs);
  if (!wake_.isActive() || wake_.remainingTime() > ms || Overdue(wake_)) wake_.start(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtEventPump::ProcessPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double QtEventPump::Timer() {
  return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void QtEventPump::Delay(double seconds) {
  if (seconds > 0) QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

void QtEventPump::StartTimer(int id, double seconds, std::function<void()> tick) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(static_cast<int>(seconds * 1000.0));
  QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
  timer->start();
  StopTimer(id);
  timers_[id] = std::move(timer);
}

void QtEventPump::StopTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // Deleted later: the timer's own tick may be what stops it.
  it->second->stop();
  it->second.release()->deleteLater();
  timers_.erase(it);
}

}  // namespace kvor::app
