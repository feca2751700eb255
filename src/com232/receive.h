// The receive handler and the raw-read idiom.
#pragma once

#include "app/app.h"

namespace kvor::com232 {

// Runs from event processing when the bytes it waits for are in: takes what is waiting off the
// line into App::Framer and decodes each whole reply it finds there into RxBuffer, FrameData and
// ReplyCode, setting FrameReady. Bytes that cannot begin a reply to the request in hand are
// dropped; a reply still arriving is waited for (the notification is set for the bytes it
// lacks). While App::StreamCode is set, one frame is decoded at a time and the rest stay queued
// until TakeQueuedReply.
void OnComReceive(app::App& app, int port, int eventMask);

// Decodes the next frame queued in Framer, if there is a whole one; true when it did. A frame
// the sensor sent on its own counts once the next one starts behind it, or once the line has
// been quiet for a few characters' time after it.
bool TakeQueuedReply(app::App& app);

// Installs OnComReceive for 36 waiting bytes, with nothing framed yet.
void InstallReceiveHandler(app::App& app, int port);
// Switches the handler off for a raw read; a reply arriving meanwhile raises no notification.
void RemoveReceiveHandler(app::App& app, int port);

// Empties the port's input queue and whatever the handler had taken off the line unframed.
void FlushInput(app::App& app, int port);

// Raw read: with the handler off, polls the input queue (processing events) until `count` bytes
// are waiting or the time-out since `start` has passed. Returns the queue length last seen.
int PollInputQueue(app::App& app, int port, int count, double start);

// Reads `length` waiting bytes (at most the buffer's 4096) into RxBuffer; returns how many.
int ReadWaitingBytes(app::App& app, int port, int length);

}  // namespace kvor::com232
