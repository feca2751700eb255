#include "com232/link_check.h"

#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/receive.h"

namespace kvor::com232 {

int SendDummyFrame(app::App& app, int port) {
  app.Line.TxBuffer.fill(0);
  const bool ok = SendRequest(app, port, {.code = wire::cmd::kDummy, .payload = Payload::Zero});
  app.pump.ProcessSystemEvents();
  app::SetStatusText(app, ok ? "Writing RS-232 dummy frame ok!" : "Error transmit dummy frame!");
  app::ShowStatus(app);
  return ok ? 1 : 0;
}

int EchoCheck(app::App& app, int port) {
  int result = 0;
  const Exchanged echo = ExchangeOn(
      app, port, {.code = wire::cmd::kEcho, .payload = Payload::Para0}, app::Awaited::Any());
  if (!echo.answered()) {
    app::SetStatusText(app, kTimeoutText);
    result = -1;
  } else if (echo.reply.kind == wire::reply::kGeneric) {
    // The echo is looked at as the frame it is: its first two words, which the next request
    // with the current payload carries.
    app.Line.FrameData[0] = wire::WordAt(&echo.reply.bytes[0]);
    app.Line.FrameData[1] = wire::WordAt(&echo.reply.bytes[2]);
    // The sync word may stand in either of the first two words.
    if (app.Line.FrameData[0] == wire::kSyncWord || app.Line.FrameData[1] == wire::kSyncWord) {
      app::SetStatusText(app, "Echo Check - Line Ok!");
      result = 1;
    } else {
      app::SetStatusText(app, "read error - not sync byte 0xAA!");
    }
  }
  app::ShowLinkStatus(app);
  return result;
}

int CheckLine(app::App& app, const std::function<void()>& onTheWay, std::string_view lineOkText) {
  MarkFrameSeen(app);
  // Run and video mode call this with other callbacks free to run inside the wait.
  if (Exchange(app, {.code = wire::cmd::kMeasure}, app::Awaited::Measurement(wire::reply::kMeasure),
               lineOkText, onTheWay)
          .answered()) {
    return wire::reply::kMeasure;
  }
  app::ShowOnStatusLine(app, kLineTimeoutText);
  app::ShowValuesStale(app, true);  // the sensor has stopped answering
  app.StopFlag = app::StopState::Stopped;
  return 0;
}

}  // namespace kvor::com232
