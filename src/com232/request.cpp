#include "com232/request.h"

#include "app/wait.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "wire/parameter_words.h"

namespace kvor::com232 {

bool WriteFrame(app::App& app, int port) {
  const int length = static_cast<int>(wire::kFrameBytes);
  if (app.ports.Write(port, app.Line.TxBuffer.data(), length) != length) return false;
  app.ui.RequestWritten();
  if (app.Trace) {
    // The sensor is answering now: the trace's lines go out in the line's shadow.
    const double now = app.pump.Timer();
    app.Trace->Record(now, port, app::LineTrace::Direction::Sent, app.Line.TxBuffer.data(),
                      wire::kFrameBytes);
    app.Trace->RequestWritten(now);
  }
  return true;
}

namespace {

// How long a sensor may take to start its answer once the request is in.
constexpr double kAnswerAllowance = 0.05;

// When the whole reply to a request written at `since` is in, if it comes at all: the request's
// and the reply's bytes at 10 bits each, and the sensor's answer time.
double ReplyDueBy(const app::App& app, double since, int replyBytes) {
  const double byteTime = 10.0 / BaudOf(app.Link.BaudIndex);
  return since + (static_cast<double>(wire::kFrameBytes) + replyBytes) * byteTime +
         kAnswerAllowance;
}

}  // namespace

void SettlePendingRequest(app::App& app, int port) {
  const app::PendingRequest pending = app.Line.Pending;
  if (pending.code == 0) return;
  const bool raw = pending.rawBytes > 0;
  const double dueBy =
      ReplyDueBy(app, pending.since, raw ? pending.rawBytes : static_cast<int>(wire::kFrameBytes));
  // The waits count their time-out from a start; this one ends when the reply is due.
  const double waitStart = dueBy - app::kReplyTimeout;
  const bool inTime = app.pump.Timer() <= dueBy;
  if (raw) {
    if (inTime) {
      app::WaitForReplySince(app, app::Awaited::InputBytes(port, pending.rawBytes), waitStart);
    }
    InstallReceiveHandler(app, port);
    app.Line.Pending = {};
    app.Line.Pending.takenOver = true;
    return;
  }
  if (inTime && app.Line.RepliesReceived == pending.replies) {
    app::WaitForReplySince(app, app::Awaited::ReplyAfter(pending.replies), waitStart);
  }
  app.Line.Pending = {};
}

bool SendRequest(app::App& app, int port, const Request& request) {
  SettlePendingRequest(app, port);
  app.Params.CommandWord = request.code;
  app.Params.ArgumentWord = request.argument;
  switch (request.payload) {
    case Payload::Current:
    case Payload::Words:
      break;
    case Payload::Para0:
    case Payload::Para1:
      wire::EncodeParameterWords(app.Params, app.Profile, request.payload == Payload::Para0 ? 0 : 1,
                                 app.Line.FrameData);
      break;
    case Payload::Zero:
      app.Line.FrameData.fill(0);
      break;
  }
  const wire::FrameWords& data = request.payload == Payload::Words && request.words != nullptr
                                     ? *request.words
                                     : app.Line.FrameData;
  wire::BuildCommandFrame(request.code, request.argument, data, app.Line.TxBuffer);
  if (request.flush != Flush::None) {
    FlushInput(app, port);
    if (request.flush == Flush::Both) app.ports.FlushOut(port);
  }
  ExpectReply(app);
  return WriteFrame(app, port);
}

}  // namespace kvor::com232
