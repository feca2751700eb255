#include "app/wait.h"

namespace kvor::app {

namespace {
bool Holds(App& app, const Awaited& awaited) {
  switch (awaited.kind) {
    case Awaited::Kind::AnyReply:
      return app.ReplyCode != 0;
    case Awaited::Kind::Generic:
    case Awaited::Kind::ReplyCode:
      return app.ReplyCode == awaited.value;
    case Awaited::Kind::Bytes:
      return app.ports.BytesWaiting(awaited.port) >= awaited.value;
  }
  return false;
}
}  // namespace

bool WaitForReply(App& app, Awaited awaited) {
  return WaitForReplySince(app, awaited, app.pump.Timer());
}

bool WaitForReplySince(App& app, Awaited awaited, double start) {
  for (;;) {
    app.pump.ProcessSystemEvents();
    if (Holds(app, awaited)) return true;
    if (app.pump.Timer() - start > kReplyTimeout) return false;
  }
}

}  // namespace kvor::app
