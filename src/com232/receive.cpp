#include "com232/receive.h"

#include <algorithm>

#include "app/wait.h"
#include "com232/port_setup.h"
#include "wire/words.h"

namespace kvor::com232 {

void OnComReceive(app::App& app, int port, int eventMask) {
  if ((eventMask & kReceiveCountEvent) == 0) return;
  const int got = app.ports.Read(port, app.RxBuffer.data(), static_cast<int>(wire::kFrameBytes));
  // The notification promises 36 bytes; should a vanished port deliver fewer, the buffer's tail
  // would be stale bytes of an older reply, so nothing is decoded.
  // A frame without the reply's sync word is line noise, or a reply cut short and shifted by
  // stray bytes: decoding it would put foreign bytes into the parameters or the measurement, so
  // it is dropped and the waiting exchange ends in its time-out. Only the echo check takes such
  // frames, and looks at them itself.
  const bool synced = wire::WordAt(&app.RxBuffer[0]) == wire::kSyncWord ||
                      app.Params.CommandWord == wire::cmd::kEcho;
  if (got == static_cast<int>(wire::kFrameBytes) && synced) {
    app.ReplyCode = wire::DecodeReplyFrame(app.RxBuffer, app.FrameData);
    app.FrameReady = 1;
    ++app.RepliesReceived;
  }
  app.ports.FlushIn(port);
}

void InstallReceiveHandler(app::App& app, int port) {
  app.ports.InstallReceiveNotification(port, kReceiveCountEvent, kNotifyCount,
                                       [&app](int p, int mask) { OnComReceive(app, p, mask); });
}

void RemoveReceiveHandler(app::App& app, int port) {
  app.ports.InstallReceiveNotification(port, 0, 0, {});
}

int PollInputQueue(app::App& app, int port, int count, double start) {
  app::WaitForReplySince(app, app::Awaited::InputBytes(port, count), start);
  return app.ports.BytesWaiting(port);
}

void FlushWhenQuiet(app::App& app, int port) {
  // A frame's time at the port's rate, and a little for the gaps between its bytes.
  const double quiet =
      static_cast<double>(wire::kFrameBytes) * 10.0 / BaudOf(app.Link.BaudIndex) + 0.002;
  const double start = app.pump.Timer();
  double lastChange = start;
  int last = app.ports.BytesWaiting(port);
  while (app.pump.Timer() - start <= app::kReplyTimeout && !app.ports.IsLost(port)) {
    app.pump.ProcessSystemEvents();
    const int waiting = app.ports.BytesWaiting(port);
    if (waiting != last) {
      last = waiting;
      lastChange = app.pump.Timer();
    } else if (app.pump.Timer() - lastChange >= quiet) {
      break;
    }
  }
  app.ports.FlushIn(port);
}

int ReadWaitingBytes(app::App& app, int port, int length) {
  const int n = std::clamp(length, 0, static_cast<int>(app.RxBuffer.size()));
  if (n == 0) return 0;
  return app.ports.Read(port, app.RxBuffer.data(), n);
}

}  // namespace kvor::com232
