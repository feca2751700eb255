#include "app/wait.h"

#include <algorithm>

#include "wire/measurement.h"

namespace kvor::app {

namespace {
int PortOf(const App& app, const Awaited& awaited) {
  return awaited.kind == Awaited::Kind::Bytes ? awaited.port : app.Link.ComPort;
}

bool IsMeasurementKind(int replyCode) {
  return replyCode == wire::reply::kMeasure || replyCode == wire::reply::kMeasureExt;
}
}  // namespace

bool Holds(App& app, const Awaited& awaited) {
  switch (awaited.kind) {
    case Awaited::Kind::AnyReply:
      return app.Line.ReplyCode != 0;
    case Awaited::Kind::Generic:
    case Awaited::Kind::ReplyCode:
      return app.Line.ReplyCode == awaited.value;
    case Awaited::Kind::Bytes:
      return app.Line.Pending.takenOver || app.ports.BytesWaiting(awaited.port) >= awaited.value;
    case Awaited::Kind::ReplyAfter:
      return app.Line.RepliesReceived != static_cast<std::uint32_t>(awaited.value);
    case Awaited::Kind::Measurement:
      return (awaited.value == 0 ? IsMeasurementKind(app.Line.ReplyCode)
                                 : app.Line.ReplyCode == awaited.value) &&
             wire::PlausibleMeasurement(app.Line.ReplyCode, app.Line.FrameData,
                                        app.Profile.pixelCount);
  }
  return false;
}

AwaitingScope::AwaitingScope(App& app, Awaited awaited) : app_(app), before_(app.Line.Awaiting) {
  app_.Line.Awaiting = awaited;
}

AwaitingScope::~AwaitingScope() {
  app_.Line.Awaiting = before_;
}

ShorterWaits::ShorterWaits(App& app, double seconds) : app_(app), before_(app.Line.ReplyWait) {
  app_.Line.ReplyWait = std::min(seconds, before_);
}

ShorterWaits::~ShorterWaits() {
  app_.Line.ReplyWait = before_;
}

bool WaitForReply(App& app, Awaited awaited) {
  return WaitForReplySince(app, awaited, app.pump.Timer());
}

bool WaitForReplySince(App& app, Awaited awaited, double start) {
  const AwaitingScope scope(app, awaited);
  const double timeout = app.Line.ReplyWait;
  for (;;) {
    app.pump.ProcessSystemEventsUntil(start + timeout);
    if (Holds(app, awaited)) return true;
    if (app.pump.Timer() - start > timeout) return false;
    if (app.ports.IsLost(PortOf(app, awaited))) return false;
  }
}

}  // namespace kvor::app
