// The one exchange: a request written, its reply waited for, and how it ended with the reply as a
// value. Every operation that asks the sensor something and waits for a frame in reply goes
// through Exchange; raw replies (firmware text, video blocks) use the raw-read idiom of
// com232/receive.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/app.h"
#include "app/result.h"
#include "app/wait.h"
#include "com232/request.h"

namespace kvor::com232 {

// The two time-out texts of the status line.
inline constexpr std::string_view kLineTimeoutText = "Timeout RS232-Line!";
inline constexpr std::string_view kTimeoutText = "Timeout-RS-232...";

struct Exchanged {
  // Answered: the awaited reply came within the time-out. TimedOut: it did not. LineGone: the
  // port went away (an adapter pulled) or is not open, with the port's code: nothing can come (a
  // request that could not be written to a port that is not open is not waited for). No texts:
  // what the operator is told is the operation's to say.
  app::Result result;
  wire::Reply reply;  // when answered: the reply the wait accepted
  bool answered() const { return result.ok(); }
};

// Sends `request` on the link's port and waits for `awaited`. `waitingText`, when given, goes to
// the status line once the request is on its way. The request stays pending while the wait lets
// other callbacks run, so that one of them asking the sensor itself lets this reply in first.
// `onTheWay`, when given, runs once the request has been handed to the line (or could not be),
// before the waiting text and the wait: work that would otherwise stand between the last reply
// and this request.
Exchanged Exchange(app::App& app, const Request& request, app::Awaited awaited,
                   std::string_view waitingText = {}, const std::function<void()>& onTheWay = {});
// As above, on `port` (the connect sequence and a baud-rate change may talk on a port the link
// does not name yet).
Exchanged ExchangeOn(app::App& app, int port, const Request& request, app::Awaited awaited,
                     std::string_view waitingText = {}, const std::function<void()>& onTheWay = {});

// Records that the request with `code`, just written, is on the line (PendingRequest): a reply
// frame, or a raw block of `rawBytes`.
void MarkPending(app::App& app, int code, int rawBytes = 0);

}  // namespace kvor::com232
