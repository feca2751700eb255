// The receive handler and the raw-read idiom.
#pragma once

#include "app/app.h"

namespace kvor::com232 {

// Runs from event processing when 36 bytes are waiting: reads them into RxBuffer, decodes them
// into FrameData and ReplyCode, sets FrameReady, and drops whatever else is waiting.
void OnComReceive(app::App& app, int port, int eventMask);

// Installs OnComReceive for 36 waiting bytes, always with the same parameters.
void InstallReceiveHandler(app::App& app, int port);
// Switches the handler off for a raw read; a reply arriving meanwhile raises no notification.
void RemoveReceiveHandler(app::App& app, int port);

// Raw read: with the handler off, polls the input queue (processing events) until `count` bytes
// are waiting or the time-out since `start` has passed. Returns the queue length last seen.
int PollInputQueue(app::App& app, int port, int count, double start);
// Reads `length` waiting bytes (at most the buffer's 4096) into RxBuffer; returns how many.
int ReadWaitingBytes(app::App& app, int port, int length);

}  // namespace kvor::com232
