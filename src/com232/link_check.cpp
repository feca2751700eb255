#include "com232/link_check.h"

#include "app/wait.h"
#include "wire/parameter_words.h"

namespace kvor::com232 {

bool WriteFrame(app::App& app, int port) {
  const int length = static_cast<int>(wire::kFrameBytes);
  return app.ports.Write(port, app.TxBuffer.data(), length) == length;
}

int SendDummyFrame(app::App& app, int port) {
  app.Params.CommandWord = wire::cmd::kDummy;
  app.Params.ArgumentWord = 0;
  app.TxBuffer.fill(0);
  app.FrameData.fill(0);
  wire::BuildCommandFrame(wire::cmd::kDummy, 0, app.FrameData, app.TxBuffer);
  app.ports.FlushOut(port);
  app.ports.FlushIn(port);
  const bool ok = WriteFrame(app, port);
  app.pump.ProcessSystemEvents();
  app::SetStatusText(app, ok ? "Writing RS-232 dummy frame ok!" : "Error transmit dummy frame!");
  app::ShowStatus(app);
  return ok ? 1 : 0;
}

int EchoCheck(app::App& app, int port) {
  app.Params.CommandWord = wire::cmd::kEcho;
  app.Params.ArgumentWord = 0;
  wire::EncodeParameterWords(app.Params, app.Sensor, 0, app.FrameData, app.Lines);
  wire::BuildCommandFrame(wire::cmd::kEcho, 0, app.FrameData, app.TxBuffer);
  app.ports.FlushOut(port);
  app.ports.FlushIn(port);
  WriteFrame(app, port);

  const double start = app.pump.Timer();
  app.ReplyCode = wire::reply::kNone;
  int result = 0;
  if (!app::WaitForReplySince(app, app::Awaited::Any(), start)) {
    app::SetStatusText(app, "Timeout-RS-232...");
    result = -1;
  } else if (app.ReplyCode == wire::reply::kGeneric) {
    app.FrameData[0] = wire::WordAt(&app.RxBuffer[0]);
    app.FrameData[1] = wire::WordAt(&app.RxBuffer[2]);
    // The sync word may stand in either of the first two words.
    if (app.FrameData[0] == wire::kSyncWord || app.FrameData[1] == wire::kSyncWord) {
      app::SetStatusText(app, "Echo Check - Line Ok!");
      result = 1;
    } else {
      app::SetStatusText(app, "read error - not sync byte 0xAA!");
    }
  }
  app::ShowLinkStatus(app);
  return result;
}

int CheckLine(app::App& app) {
  const int port = app.Link.ComPort;
  app.ports.FlushIn(port);
  app.ports.FlushOut(port);
  app.Params.CommandWord = wire::cmd::kMeasure;
  app.Params.ArgumentWord = 0;
  wire::BuildCommandFrame(wire::cmd::kMeasure, 0, app.FrameData, app.TxBuffer);
  app.FrameReady = 0;
  app.ReplyCode = wire::reply::kNone;
  if (WriteFrame(app, port)) app::ShowOnStatusLine(app, "Line Ok!");
  if (app::WaitForReply(app, app::Awaited::Code(wire::reply::kMeasure)))
    return wire::reply::kMeasure;
  app::ShowOnStatusLine(app, "Timeout RS232-Line!");
  app.StopFlag = 1;
  return 0;
}

}  // namespace kvor::com232
