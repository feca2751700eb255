// What a wait for the sensor waits for: the reply condition an operation names.
#pragma once

#include <cstdint>

namespace kvor::app {

struct Awaited {
  enum class Kind { AnyReply, Generic, ReplyCode, Bytes, ReplyAfter, Measurement };
  Kind kind = Kind::AnyReply;
  int value = 0;  // the reply code for ReplyCode and Measurement, the byte count for Bytes
  int port = 0;   // the port whose input queue Bytes looks at

  static Awaited Any() { return {Kind::AnyReply, 0, 0}; }
  static Awaited GenericReply() { return {Kind::Generic, 1, 0}; }
  static Awaited Code(int code) { return {Kind::ReplyCode, code, 0}; }
  // A measurement reply of kind `code` (8 or 28; 0 for either) that can have come from the
  // sensor in hand (wire::PlausibleMeasurement): a damaged one is waited past.
  static Awaited Measurement(int code = 0) { return {Kind::Measurement, code, 0}; }
  // For raw reads with the receive handler off: the input queue holds at least `count` bytes.
  // A raw read made under a PendingRequest also ends when another operation took the line over.
  static Awaited InputBytes(int port, int count) { return {Kind::Bytes, count, port}; }
  // Any reply frame decoded after RepliesReceived was `count`.
  static Awaited ReplyAfter(std::uint32_t count) {
    return {Kind::ReplyAfter, static_cast<int>(count), 0};
  }
};

}  // namespace kvor::app
