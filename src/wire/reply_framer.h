// Finds whole reply frames in the bytes that come off the line. A reply starts with the sync word
// 0x00AA followed by a reply code that fits the request in hand; bytes before such a start (line
// noise, an adapter's echo, a byte a sensor sent too many, the tail of a frame cut short) are
// dropped, and a start whose frame is not complete yet waits for the rest. A frame is never
// decoded from a shifted position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/frame.h"

namespace kvor::wire {

// What the next frame answers.
struct ReplyExpectation {
  std::uint16_t request = 0;  // the command code in hand (the code of unsolicited frames)
  // The sensor sends frames on its own, one after another (external-trigger recording): a frame
  // with another start inside it counts once the next frame's start stands right behind it;
  // without one, the other start is the next frame and this one was cut short. Until the bytes
  // tell, it waits, unless the line has fallen quiet (`settled`).
  bool stream = false;
  bool settled = false;
};

// The reply codes a reply to `request` may carry: the command awaited, or what its wait lets
// through. Measurement requests (8, 28) want their own code; recorder requests (18, 19) 18 or 19;
// the hardware information (10) any code (its reader checks it); every other request waits for a
// generic reply, which is any code that does not decode as a measurement or recorder frame.
bool PlausibleReplyCode(std::uint16_t request, std::uint16_t replyCode);

class ReplyFramer {
 public:
  static constexpr std::size_t kCapacity = kBufferBytes;

  // Takes up to `count` bytes as they came off the line; returns how many there was room for.
  std::size_t Append(const std::uint8_t* data, std::size_t count);
  void Clear() { size_ = 0; }
  std::size_t Size() const { return size_; }
  std::size_t Room() const { return kCapacity - size_; }

  // The echo check's reply is taken as it comes: the first 36 bytes, whatever they hold (its
  // check looks for the sync word itself).
  bool TakeRaw(ByteBuffer& frame);
  // Moves the next whole reply into the first 36 bytes of `frame`; false when none is complete
  // yet (leading bytes that cannot begin one are dropped meanwhile).
  bool Take(const ReplyExpectation& expect, ByteBuffer& frame);
  // Bytes still to come before another Take can succeed: at least 1.
  int Missing() const { return missing_; }

 private:
  bool StartsAt(std::size_t at, const ReplyExpectation& expect) const;
  // Keeps only the tail of bytes that could still begin a reply.
  void DropUnframed();
  void Drop(std::size_t count);
  void Need(std::size_t total);

  std::uint8_t bytes_[kCapacity]{};
  std::size_t size_ = 0;
  int missing_ = static_cast<int>(kFrameBytes);
};

}  // namespace kvor::wire
