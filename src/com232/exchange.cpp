#include "com232/exchange.h"

#include "com232/receive.h"

namespace kvor::com232 {

namespace {

Exchanged Ended(app::Result result) {
  return {std::move(result), wire::Reply{}};
}

}  // namespace

void MarkPending(app::App& app, int code, int rawBytes) {
  app.Line.Pending = {.code = code,
                      .since = app.pump.Timer(),
                      .replies = app.Line.RepliesReceived,
                      .rawBytes = rawBytes};
}

Exchanged ExchangeOn(app::App& app, int port, const Request& request, app::Awaited awaited,
                     std::string_view waitingText, const std::function<void()>& onTheWay) {
  const bool sent = SendRequest(app, port, request);
  if (!sent && !app.ports.IsOpen(port)) {
    if (onTheWay) onTheWay();
    // Nothing went out, and nothing can come back.
    return Ended(app::Result::LineGone(app.ports.IsLost(port) ? kPortIoError : kPortNotOpen));
  }
  // Sending settled a request another operation had on the line; one whose raw block it took
  // must still hear so once this exchange is over.
  const bool tookOver = app.Line.Pending.takenOver;
  // The time-out counts from the write, not from the work done while the request is on its way.
  MarkPending(app, request.code);
  const app::PendingRequest mine = app.Line.Pending;
  if (onTheWay) onTheWay();
  if (sent && !waitingText.empty()) app::ShowOnStatusLine(app, waitingText);
  const bool answered = app::WaitForReplySince(app, awaited, mine.since);
  // A callback inside the wait may have settled it already, and sent a request of its own.
  if (app.Line.Pending.code == mine.code && app.Line.Pending.since == mine.since) {
    app.Line.Pending = {};
    app.Line.Pending.takenOver = tookOver;
  }
  if (answered) return {app::Result::Answered(), LastReply(app)};
  if (app.ports.IsLost(port)) return Ended(app::Result::LineGone(kPortIoError));
  if (!app.ports.IsOpen(port)) return Ended(app::Result::LineGone(kPortNotOpen));
  return Ended(app::Result::TimedOut());
}

Exchanged Exchange(app::App& app, const Request& request, app::Awaited awaited,
                   std::string_view waitingText, const std::function<void()>& onTheWay) {
  return ExchangeOn(app, app.Link.ComPort, request, awaited, waitingText, onTheWay);
}

}  // namespace kvor::com232
