// The one waiting idiom: after a request has been written, process events until the awaited
// reply condition holds or more than the reply time-out has passed.
#pragma once

#include "app/app.h"

namespace kvor::app {

struct Awaited {
  enum class Kind { AnyReply, Generic, ReplyCode, Bytes };
  Kind kind = Kind::AnyReply;
  int value = 0;  // the reply code for ReplyCode, the byte count for Bytes
  int port = 0;   // the port whose input queue Bytes looks at

  static Awaited Any() { return {Kind::AnyReply, 0, 0}; }
  static Awaited GenericReply() { return {Kind::Generic, 1, 0}; }
  static Awaited Code(int code) { return {Kind::ReplyCode, code, 0}; }
  // For raw reads with the receive handler off: the input queue holds at least `count` bytes.
  static Awaited InputBytes(int port, int count) { return {Kind::Bytes, count, port}; }
};

// True when the condition held within the time-out (exactly the time-out still waits).
bool WaitForReply(App& app, Awaited awaited);
// As above, with the time-out measured from `start` (a Timer() reading taken at the write).
bool WaitForReplySince(App& app, Awaited awaited, double start);

}  // namespace kvor::app
