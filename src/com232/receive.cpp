#include "com232/receive.h"

#include <algorithm>
#include <array>

#include "app/wait.h"
#include "com232/port_setup.h"
#include "wire/words.h"

namespace kvor::com232 {

namespace {

void SetNotifyCount(app::App& app, int port, int count) {
  if (app.NotifyCount == count) return;
  app.NotifyCount = count;
  app.ports.InstallReceiveNotification(port, kReceiveCountEvent, count,
                                       [&app](int p, int mask) { OnComReceive(app, p, mask); });
}

// Takes what is waiting on the line, as much as the framer has room for.
// RxBuffer keeps the last reply for its readers, so the bytes pass through a buffer of their own.
void TakeWaitingBytes(app::App& app, int port) {
  std::array<std::uint8_t, 512> chunk{};
  for (;;) {
    const int room = static_cast<int>(std::min(app.Framer.Room(), chunk.size()));
    if (room == 0) return;
    const int got = app.ports.Read(port, chunk.data(), room);
    if (got <= 0) return;
    app.Framer.Append(chunk.data(), static_cast<std::size_t>(got));
    app.FramerGrewAt = app.pump.Timer();
    if (got < room) return;
  }
}

void Decode(app::App& app) {
  app.ReplyCode = wire::DecodeReplyFrame(app.RxBuffer, app.FrameData);
  app.FrameReady = 1;
  ++app.RepliesReceived;
  app.ui.ReplyTaken();
}

// No byte has come for a few characters' time: the frame in hand is all there is.
bool LineQuiet(app::App& app) {
  const double characters = 3.0 * 10.0 / BaudOf(app.Link.BaudIndex);
  return app.ports.BytesWaiting(app.Link.ComPort) == 0 &&
         app.pump.Timer() - app.FramerGrewAt >= characters;
}

bool TakeNext(app::App& app, bool settled) {
  bool taken = false;
  if (app.StreamCode != 0) {
    taken = app.Framer.Take({.request = app.StreamCode, .stream = true, .settled = settled},
                            app.RxBuffer);
  } else if (app.Params.CommandWord == wire::cmd::kEcho) {
    // The echo check looks at the frame itself: word 0 or word 1 must be the sync word.
    taken = app.Framer.TakeRaw(app.RxBuffer);
  } else {
    taken = app.Framer.Take({.request = app.Params.CommandWord}, app.RxBuffer);
  }
  if (taken) Decode(app);
  return taken;
}

}  // namespace

void OnComReceive(app::App& app, int port, int eventMask) {
  if ((eventMask & kReceiveCountEvent) == 0) return;
  TakeWaitingBytes(app, port);
  if (app.StreamCode != 0) {
    // A frame not yet handled keeps the ones behind it queued.
    if (app.FrameReady == 0) TakeNext(app, false);
  } else {
    // Replies glued together: each is decoded in turn, the last one stays.
    while (TakeNext(app, false)) {
    }
  }
  SetNotifyCount(app, port, app.Framer.Missing());
}

bool TakeQueuedReply(app::App& app) {
  const bool taken = TakeNext(app, LineQuiet(app));
  SetNotifyCount(app, app.Link.ComPort, app.Framer.Missing());
  return taken;
}

void InstallReceiveHandler(app::App& app, int port) {
  app.Framer.Clear();
  app.NotifyCount = 0;
  SetNotifyCount(app, port, kNotifyCount);
}

void RemoveReceiveHandler(app::App& app, int port) {
  app.Framer.Clear();
  app.NotifyCount = 0;
  app.ports.InstallReceiveNotification(port, 0, 0, {});
}

void FlushInput(app::App& app, int port) {
  app.ports.FlushIn(port);
  app.Framer.Clear();
  if (app.NotifyCount != 0) SetNotifyCount(app, port, kNotifyCount);
}

int PollInputQueue(app::App& app, int port, int count, double start) {
  app::WaitForReplySince(app, app::Awaited::InputBytes(port, count), start);
  return app.ports.BytesWaiting(port);
}

int ReadWaitingBytes(app::App& app, int port, int length) {
  const int n = std::clamp(length, 0, static_cast<int>(app.RxBuffer.size()));
  if (n == 0) return 0;
  return app.ports.Read(port, app.RxBuffer.data(), n);
}

}  // namespace kvor::com232
