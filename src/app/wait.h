// The one waiting idiom: after a request has been written, process events until the awaited
// reply condition holds or more than the reply time-out has passed.
#pragma once

#include "app/app.h"

namespace kvor::app {

struct Awaited {
  enum class Kind { AnyReply, Generic, ReplyCode, Bytes, ReplyAfter };
  Kind kind = Kind::AnyReply;
  int value = 0;  // the reply code for ReplyCode, the byte count for Bytes
  int port = 0;   // the port whose input queue Bytes looks at

  static Awaited Any() { return {Kind::AnyReply, 0, 0}; }
  static Awaited GenericReply() { return {Kind::Generic, 1, 0}; }
  static Awaited Code(int code) { return {Kind::ReplyCode, code, 0}; }
  // For raw reads with the receive handler off: the input queue holds at least `count` bytes.
  // A raw read made under a PendingRequest also ends when another operation took the line over.
  static Awaited InputBytes(int port, int count) { return {Kind::Bytes, count, port}; }
  // Any reply frame decoded after RepliesReceived was `count`.
  static Awaited ReplyAfter(std::uint32_t count) {
    return {Kind::ReplyAfter, static_cast<int>(count), 0};
  }
};

// True when the condition held within the time-out (exactly the time-out still waits). A port
// that went away ends the wait at once with false: nothing more can come from it.
bool WaitForReply(App& app, Awaited awaited);
// As above, with the time-out measured from `start` (a Timer() reading taken at the write).
bool WaitForReplySince(App& app, Awaited awaited, double start);

}  // namespace kvor::app
