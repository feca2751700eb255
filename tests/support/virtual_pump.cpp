#include "support/virtual_pump.h"

#include <algorithm>

namespace kvor::test {

void VirtualPump::At(double t, std::function<void()> action) {
  scheduled_.push_back({t, std::move(action)});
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
  for (auto* s : sources_) s->Poll(now_);
}

}  // namespace kvor::test
