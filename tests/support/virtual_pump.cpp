#include "support/virtual_pump.h"

#include <algorithm>

namespace kvor::test {

void VirtualPump::At(double t, std::function<void()> action) {
  scheduled_.push_back({t, std::move(action)});
}

void VirtualPump::StartTimer(int id, double seconds, std::function<void()> tick) {
  timers_[id] = {seconds, now_ + seconds, std::move(tick)};
}

void VirtualPump::ProcessSystemEvents() {
  ++calls_;
  // Time always moves forward, to the next moment something is due but at most one step.
  double next = now_ + step_;
  for (const auto* s : sources_) {
    const double due = s->NextDue();
    if (due > now_) next = std::min(next, due);
  }
  for (const auto& s : scheduled_) {
    if (s.time > now_) next = std::min(next, s.time);
  }
  for (const auto& [id, t] : timers_) {
    if (t.due > now_) next = std::min(next, t.due);
  }
  now_ = next;
  ProcessPendingEvents();
}

void VirtualPump::ProcessPendingEvents() {
  // Actions may schedule more actions; run what is due by now, in time order.
  for (;;) {
    auto due = std::min_element(scheduled_.begin(), scheduled_.end(),
                                [](const auto& a, const auto& b) { return a.time < b.time; });
    if (due == scheduled_.end() || due->time > now_) break;
    auto action = std::move(due->action);
    scheduled_.erase(due);
    action();
  }
  // Each timer that is due ticks once; a tick may stop or restart any timer, itself included.
  std::vector<int> due;
  for (const auto& [id, t] : timers_) {
    if (t.due <= now_) due.push_back(id);
  }
  for (const int id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.due > now_) continue;
    it->second.due = now_ + it->second.interval;
    auto tick = it->second.tick;
    tick();
  }
  for (auto* s : sources_) s->Poll(now_);
}

}  // namespace kvor::test
