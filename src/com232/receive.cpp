#include "com232/receive.h"

#include <algorithm>
#include <array>

#include "app/wait.h"
#include "com232/port_setup.h"
#include "wire/words.h"

namespace kvor::com232 {

namespace {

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

void Decode(app::App& app) {
  app.Line.ReplyCode = wire::DecodeReplyFrame(app.Line.RxBuffer, app.Line.FrameData);
  app.Line.FrameReady = 1;
  ++app.Line.RepliesReceived;
  app.ui.ReplyTaken();
}

// No byte has come for a few characters' time: the frame in hand is all there is.
bool LineQuiet(app::App& app) {
  const double characters = 3.0 * 10.0 / BaudOf(app.Link.BaudIndex);
  return app.ports.BytesWaiting(app.Link.ComPort) == 0 &&
         app.pump.Timer() - app.Line.FramerGrewAt >= characters;
}

bool TakeNext(app::App& app, bool settled) {
  bool taken = false;
  if (app.Line.StreamCode != 0) {
    taken = app.Line.Framer.Take(
        {.request = app.Line.StreamCode, .stream = true, .settled = settled}, app.Line.RxBuffer);
  } else if (app.Params.CommandWord == wire::cmd::kEcho) {
    // The echo check looks at the frame itself: word 0 or word 1 must be the sync word.
    taken = app.Line.Framer.TakeRaw(app.Line.RxBuffer);
  } else {
    taken = app.Line.Framer.Take({.request = app.Params.CommandWord}, app.Line.RxBuffer);
  }
  if (taken) Decode(app);
  return taken;
}

}  // namespace

void OnComReceive(app::App& app, int port, int eventMask) {
  if ((eventMask & kReceiveCountEvent) == 0) return;
  TakeWaitingBytes(app, port);
  if (app.Line.StreamCode != 0) {
    // A frame not yet handled keeps the ones behind it queued.
    if (app.Line.FrameReady == 0) TakeNext(app, false);
  } else {
    // Replies glued together: each is decoded in turn, the last one stays.
    while (TakeNext(app, false)) {
    }
  }
  SetNotifyCount(app, port, app.Line.Framer.Missing());
}

bool TakeQueuedReply(app::App& app) {
  const bool taken = TakeNext(app, LineQuiet(app));
  SetNotifyCount(app, app.Link.ComPort, app.Line.Framer.Missing());
  return taken;
}

void InstallReceiveHandler(app::App& app, int port) {
  app.Line.Framer.Clear();
  app.Line.NotifyCount = 0;
  SetNotifyCount(app, port, kNotifyCount);
}

void RemoveReceiveHandler(app::App& app, int port) {
  app.Line.Framer.Clear();
  app.Line.NotifyCount = 0;
  app.ports.InstallReceiveNotification(port, 0, 0, {});
}

void FlushInput(app::App& app, int port) {
  app.ports.FlushIn(port);
  app.Line.Framer.Clear();
  if (app.Line.NotifyCount != 0) SetNotifyCount(app, port, kNotifyCount);
}

int PollInputQueue(app::App& app, int port, int count, double start) {
  app::WaitForReplySince(app, app::Awaited::InputBytes(port, count), start);
  return app.ports.BytesWaiting(port);
}

int ReadWaitingBytes(app::App& app, int port, int length) {
  const int n = std::clamp(length, 0, static_cast<int>(app.Line.RxBuffer.size()));
  if (n == 0) return 0;
  return app.ports.Read(port, app.Line.RxBuffer.data(), n);
}

}  // namespace kvor::com232
