#include "com232/exchange.h"

namespace kvor::com232 {

void MarkPending(app::App& app, int code, int rawBytes) {
  app.Line.Pending = {.code = code,
                      .since = app.pump.Timer(),
                      .replies = app.Line.RepliesReceived,
                      .rawBytes = rawBytes};
}

Outcome ExchangeOn(app::App& app, int port, const Request& request, app::Awaited awaited,
                   std::string_view waitingText, const std::function<void()>& onTheWay) {
  const bool sent = SendRequest(app, port, request);
  if (!sent && !app.ports.IsOpen(port)) {
    if (onTheWay) onTheWay();
    return Outcome::LineGone;  // nothing went out, and nothing can come back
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
  if (answered) return Outcome::Answered;
  return app.ports.IsLost(port) || !app.ports.IsOpen(port) ? Outcome::LineGone : Outcome::TimedOut;
}

Outcome Exchange(app::App& app, const Request& request, app::Awaited awaited,
                 std::string_view waitingText, const std::function<void()>& onTheWay) {
  return ExchangeOn(app, app.Link.ComPort, request, awaited, waitingText, onTheWay);
}

void ResumeLiveMode(app::App& app) {
  if (app.StopFlag == app::StopState::Running) app.Line.ReplyCode = wire::reply::kMeasure;
}

}  // namespace kvor::com232
