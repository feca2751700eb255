// The receive handler and the raw-read idiom, and every write of ReplyCode and FrameReady.
#pragma once

#include "app/app.h"
#include "wire/frame.h"

namespace kvor::com232 {

// Runs from event processing when the bytes it waits for are in: takes what is waiting off the
// line into LineState::Framer, frames every well-formed reply there, and hands them over in turn
// (RxBuffer, FrameData, ReplyCode, FrameReady), stopping at the one the wait in progress waits
// for (LineState::Awaiting), or the first with no wait in progress; whole replies behind it are
// dropped, as a flush after the reply would. Bytes that cannot
// begin a reply are dropped; a reply still arriving is waited for (the notification is set for
// the bytes it lacks). While LineState::StreamCode is set, the frames the sensor sends on its
// own wait in LineState::RecorderFrames for TakeQueuedReply; other replies are handed over as
// they come.
void OnComReceive(app::App& app, int port, int eventMask);

// Hands over the oldest of the sensor's own frames (LineState::RecorderFrames), if there is one;
// true when it did. A frame with another start inside it counts once the bytes behind it tell
// which is real, or once the line has been quiet for a few characters' time.
bool TakeQueuedReply(app::App& app);

// The reply handed over last (RxBuffer, FrameData, ReplyCode, ReplyTakenAt), as a value.
wire::Reply LastReply(const app::App& app);

// ReplyCode and FrameReady are the handler's report of the reply it handed over last. Besides
// the handler, these are their only writers, each named for why:
// Nothing handed over counts any more (an operation starts, or has ended): both cleared.
void ForgetReply(app::App& app);
// A request is about to go out: its reply will set ReplyCode (FrameReady is left, so that a loop
// that gave way to another exchange still sees a frame came).
void ExpectReply(app::App& app);
// The operation has looked at the frame handed over: FrameReady cleared.
void MarkFrameSeen(app::App& app);
// Run mode (and the loops that share its flags) lost its outstanding reply to an exchange made in
// the middle of it: ReplyCode 8 lets the loop ask again at its next pass rather than time out.
void ResumeLiveMode(app::App& app);

// Installs OnComReceive for 36 waiting bytes, with nothing framed yet.
void InstallReceiveHandler(app::App& app, int port);
// Switches the handler off for a raw read; a reply arriving meanwhile raises no notification.
void RemoveReceiveHandler(app::App& app, int port);

// Empties the port's input queue and whatever the handler had taken off the line and not handed
// over. While the sensor sends frames of its own, those (and one of them half in) are kept.
void FlushInput(app::App& app, int port);

// Raw read: with the handler off, polls the input queue (processing events) until `count` bytes
// are waiting or the time-out since `start` has passed. Returns the queue length last seen.
int PollInputQueue(app::App& app, int port, int count, double start);

// Reads `length` waiting bytes (at most the buffer's 4096) into RxBuffer; returns how many.
int ReadWaitingBytes(app::App& app, int port, int length);

}  // namespace kvor::com232
