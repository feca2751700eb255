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
  if (SendRequest(app, port, request)) {
    if (onTheWay) onTheWay();
    if (!waitingText.empty()) app::ShowOnStatusLine(app, waitingText);
  } else {
    if (onTheWay) onTheWay();
    if (!app.ports.IsOpen(port)) return Outcome::LineGone;  // nothing went out, nor comes back
  }
  // Sending settled a request another operation had on the line; one whose raw block it took
  // must still hear so once this exchange is over.
  const bool tookOver = app.Line.Pending.takenOver;
  MarkPending(app, request.code);
  const app::PendingRequest mine = app.Line.Pending;
  const bool answered = app::WaitForReply(app, awaited);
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
