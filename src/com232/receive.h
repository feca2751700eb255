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
// Empties the input queue once the line has been quiet for a frame's time (at most the reply
// time-out), so that a frame still arriving is dropped whole and the next one is read from its
// first byte. For frames the sensor sends on its own: a plain flush in the middle of one would
// leave its tail in the queue, and every later frame would be read shifted by that tail.
void FlushWhenQuiet(app::App& app, int port);

// Reads `length` waiting bytes (at most the buffer's 4096) into RxBuffer; returns how many.
int ReadWaitingBytes(app::App& app, int port, int length);

}  // namespace kvor::com232
