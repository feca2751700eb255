#include "com232/receive.h"

#include <algorithm>
#include <array>

#include "app/wait.h"
#include "com232/port_setup.h"
#include "wire/words.h"

namespace kvor::com232 {

namespace {

constexpr std::size_t kHeaderBytes = 4;

void SetNotifyCount(app::App& app, int port, int count) {
  if (app.Line.NotifyCount == count) return;
  app.Line.NotifyCount = count;
  app.ports.InstallReceiveNotification(port, kReceiveCountEvent, count,
                                       [&app](int p, int mask) { OnComReceive(app, p, mask); });
}

// Takes what is waiting on the line, as much as the framer has room for.
// RxBuffer keeps the last reply for its readers, so the bytes pass through a buffer of their own.
void TakeWaitingBytes(app::App& app, int port) {
  std::array<std::uint8_t, 512> chunk{};
  for (;;) {
    const int room = static_cast<int>(std::min(app.Line.Framer.Room(), chunk.size()));
    if (room == 0) return;
    const int got = app.ports.Read(port, chunk.data(), room);
    if (got <= 0) return;
    app.Line.Framer.Append(chunk.data(), static_cast<std::size_t>(got));
    app.Line.FramerGrewAt = app.pump.Timer();
    if (got < room) return;
  }
}

void TraceBytes(app::App& app, int port, app::LineTrace::Direction direction,
                const std::uint8_t* bytes, std::size_t count) {
  if (app.Trace && count > 0) app.Trace->Record(app.pump.Timer(), port, direction, bytes, count);
}

// The bytes the handler holds are given up (a flush, the handler switched off or on again).
void ClearFramer(app::App& app, int port) {
  TraceBytes(app, port, app::LineTrace::Direction::Dropped, app.Line.Framer.Data(),
             app.Line.Framer.Size());
  app.Line.Framer.Clear();
}

// The next whole reply off the framer. With a trace, the bytes dropped before it (the framer
// drops only at its front) and the reply itself are recorded.
bool TakeFrame(app::App& app, int port, bool raw, const wire::FramingRule& rule,
               wire::ReplyBytes& frame) {
  wire::ReplyFramer& framer = app.Line.Framer;
  if (!app.Trace) return raw ? framer.TakeRaw(frame) : framer.Take(rule, frame);
  std::array<std::uint8_t, wire::ReplyFramer::kCapacity> before;
  const std::size_t held = framer.Size();
  std::copy_n(framer.Data(), held, before.begin());
  const bool taken = raw ? framer.TakeRaw(frame) : framer.Take(rule, frame);
  const std::size_t consumed = held - framer.Size();
  const std::size_t dropped = taken ? consumed - wire::kFrameBytes : consumed;
  TraceBytes(app, port, app::LineTrace::Direction::Dropped, before.data(), dropped);
  if (taken) TraceBytes(app, port, app::LineTrace::Direction::Received, frame.data(), frame.size());
  return taken;
}

void HandOver(app::App& app, const wire::TakenReply& reply) {
  std::copy(reply.bytes.begin(), reply.bytes.end(), app.Line.RxBuffer.begin());
  app.Line.ReplyCode = wire::DecodeReplyFrame(app.Line.RxBuffer, app.Line.FrameData);
  app.Line.FrameReady = 1;
  app.Line.ReplyTakenAt = reply.takenAt;
  ++app.Line.RepliesReceived;
  app.ui.ReplyTaken();
}

// One of the frames the sensor sends on its own while StreamCode is set.
bool IsStreamCode(const app::App& app, std::uint16_t code) {
  const std::uint16_t stream = app.Line.StreamCode;
  if (stream == 0) return false;
  const auto recorder = [](std::uint16_t c) {
    return c == wire::cmd::kRecorder || c == wire::cmd::kRecorderAlt;
  };
  return code == stream || (recorder(stream) && recorder(code));
}

// Frames every whole reply the framer holds: the sensor's own frames go to the recorder's queue,
// every other reply to the inbox. With the recorder's queue full the rest waits on the line.
void FrameReplies(app::App& app, int port, bool settled) {
  app::LineState& line = app.Line;
  const bool stream = line.StreamCode != 0;
  wire::ReplyBytes frame{};
  for (;;) {
    if (stream && line.RecorderFrames.Full()) return;
    // The echo check looks at the frame itself: word 0 or word 1 must be the sync word.
    const bool raw = !stream && app.Params.CommandWord == wire::cmd::kEcho;
    if (!TakeFrame(app, port, raw, {.stream = stream, .settled = settled}, frame)) return;
    const double now = app.pump.Timer();
    if (IsStreamCode(app, wire::WordAt(&frame[2]))) {
      line.RecorderFrames.Push(frame, now);
    } else {
      // A line that sends more than the inbox holds before anyone looks: the oldest go.
      if (line.Inbox.Full()) line.Inbox.Pop();
      line.Inbox.Push(frame, now);
    }
  }
}

// Hands the inbox over reply by reply up to the one the wait in progress waits for (with no wait
// in progress, the first); what came behind it in the same read is dropped, as a flush after the
// reply would (a frame still half in stays for the next look).
void HandOverInbox(app::App& app) {
  app::LineState& line = app.Line;
  while (!line.Inbox.Empty()) {
    const wire::TakenReply reply = line.Inbox.Front();
    line.Inbox.Pop();
    HandOver(app, reply);
    if (!line.Awaiting || app::Holds(app, *line.Awaiting)) break;
  }
  line.Inbox.Clear();
}

// No byte has come for a few characters' time: the frame in hand is all there is.
bool LineQuiet(app::App& app) {
  const double characters = 3.0 * 10.0 / BaudOf(app.Link.BaudIndex);
  return app.ports.BytesWaiting(app.Link.ComPort) == 0 &&
         app.pump.Timer() - app.Line.FramerGrewAt >= characters;
}

void ArmForWhatIsMissing(app::App& app, int port) {
  SetNotifyCount(app, port, app.Line.Framer.Missing());
}

}  // namespace

wire::Reply LastReply(const app::App& app) {
  wire::Reply r;
  r.kind = app.Line.ReplyCode;
  r.code = wire::ReplyCodeOf(app.Line.RxBuffer);
  r.words = app.Line.FrameData;
  std::copy_n(app.Line.RxBuffer.begin(), r.bytes.size(), r.bytes.begin());
  r.takenAt = app.Line.ReplyTakenAt;
  return r;
}

void ForgetReply(app::App& app) {
  app.Line.ReplyCode = wire::reply::kNone;
  app.Line.FrameReady = 0;
}

void ExpectReply(app::App& app) {
  app.Line.ReplyCode = wire::reply::kNone;
}

void MarkFrameSeen(app::App& app) {
  app.Line.FrameReady = 0;
}

void ResumeLiveMode(app::App& app) {
  if (app.StopFlag == app::StopState::Running) app.Line.ReplyCode = wire::reply::kMeasure;
}

void OnComReceive(app::App& app, int port, int eventMask) {
  if ((eventMask & kReceiveCountEvent) == 0) return;
  TakeWaitingBytes(app, port);
  FrameReplies(app, port, false);
  HandOverInbox(app);
  ArmForWhatIsMissing(app, port);
}

bool TakeQueuedReply(app::App& app) {
  const int port = app.Link.ComPort;
  app::LineState& line = app.Line;
  TakeWaitingBytes(app, port);
  FrameReplies(app, port, LineQuiet(app));
  const bool any = !line.RecorderFrames.Empty();
  wire::TakenReply reply;
  if (any) {
    reply = line.RecorderFrames.Front();
    line.RecorderFrames.Pop();
    // The queue has room again: what waited on the line can come in.
    FrameReplies(app, port, false);
  }
  // Nobody waits for another reply now (the recorder's loop is running): it is handed over and
  // passed, as it would have been had it come a moment earlier.
  HandOverInbox(app);
  ArmForWhatIsMissing(app, port);
  if (any) HandOver(app, reply);
  return any;
}

void InstallReceiveHandler(app::App& app, int port) {
  ClearFramer(app, port);
  app.Line.Inbox.Clear();
  app.Line.NotifyCount = 0;
  SetNotifyCount(app, port, kNotifyCount);
}

void RemoveReceiveHandler(app::App& app, int port) {
  ClearFramer(app, port);
  app.Line.Inbox.Clear();
  app.Line.NotifyCount = 0;
  app.ports.InstallReceiveNotification(port, 0, 0, {});
}

void FlushInput(app::App& app, int port) {
  app::LineState& line = app.Line;
  if (line.StreamCode != 0 && line.NotifyCount != 0) {
    // The sensor's own frames are the recording, and they keep coming: a flush before another
    // operation's request drops the stale replies, never them, nor one of them half in.
    for (int pass = 0; pass < 8 && app.ports.BytesWaiting(port) > 0; ++pass) {
      TakeWaitingBytes(app, port);
      FrameReplies(app, port, false);
      if (line.RecorderFrames.Full()) break;
    }
    const std::size_t held = line.Framer.Size();
    const bool ownFrameHalfIn =
        held < kHeaderBytes || IsStreamCode(app, wire::WordAt(line.Framer.Data() + 2));
    if (!ownFrameHalfIn) ClearFramer(app, port);
    line.Inbox.Clear();
    ArmForWhatIsMissing(app, port);
    return;
  }
  app.ports.FlushIn(port);
  ClearFramer(app, port);
  line.Inbox.Clear();
  if (line.NotifyCount != 0) SetNotifyCount(app, port, kNotifyCount);
}

int PollInputQueue(app::App& app, int port, int count, double start) {
  app::WaitForReplySince(app, app::Awaited::InputBytes(port, count), start);
  return app.ports.BytesWaiting(port);
}

int ReadWaitingBytes(app::App& app, int port, int length) {
  const int n = std::clamp(length, 0, static_cast<int>(app.Line.RxBuffer.size()));
  if (n == 0) return 0;
  const int got = app.ports.Read(port, app.Line.RxBuffer.data(), n);
  if (got > 0) {
    TraceBytes(app, port, app::LineTrace::Direction::ReceivedRaw, app.Line.RxBuffer.data(),
               static_cast<std::size_t>(got));
  }
  return got;
}

}  // namespace kvor::com232
