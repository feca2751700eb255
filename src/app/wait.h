// The one waiting idiom: after a request has been written, process events until the awaited
// reply condition holds or more than the reply time-out has passed.
#pragma once

#include <optional>

#include "app/app.h"
#include "app/awaited.h"

namespace kvor::app {

// Whether the condition holds now.
bool Holds(App& app, const Awaited& awaited);

// True when the condition held within the time-out (exactly the time-out still waits; the
// time-out is LineState::ReplyWait, the reply time-out but inside ShorterWaits). A port
// that went away ends the wait at once with false: nothing more can come from it.
bool WaitForReply(App& app, Awaited awaited);
// As above, with the time-out measured from `start` (a Timer() reading taken at the write).
// While it waits, LineState::Awaiting names the condition, so that the receive handler hands
// over the replies that came together one at a time and stops at the one awaited.
bool WaitForReplySince(App& app, Awaited awaited, double start);

// Bounds every wait for the sensor by `seconds` instead of the reply time-out for its lifetime
// (never longer), and puts back what was there before: a search for sensors tries many ports
// and rates where nothing answers, and an answer at the rate tried takes a fraction of the
// time-out.
class ShorterWaits {
 public:
  ShorterWaits(App& app, double seconds);
  ~ShorterWaits();
  ShorterWaits(const ShorterWaits&) = delete;
  ShorterWaits& operator=(const ShorterWaits&) = delete;

 private:
  App& app_;
  double before_;
};

// Names `awaited` in LineState::Awaiting for its lifetime (a loop that waits by itself), and puts
// back what was there before.
class AwaitingScope {
 public:
  AwaitingScope(App& app, Awaited awaited);
  ~AwaitingScope();
  AwaitingScope(const AwaitingScope&) = delete;
  AwaitingScope& operator=(const AwaitingScope&) = delete;

 private:
  App& app_;
  std::optional<Awaited> before_;
};

}  // namespace kvor::app
