// Finds whole reply frames in the bytes that come off the line. A reply starts with the sync word
// 0x00AA followed by a reply code the protocol knows (KnownReplyCode); bytes before such a start
// (line noise, an adapter's echo, a byte a sensor sent too many, the tail of a frame cut short)
// are dropped, and a start whose frame is not complete yet waits for the rest. Every well-formed
// reply is taken, whatever request is in hand: which reply an operation accepts is the
// operation's decision. A frame is never decoded from a shifted position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/frame.h"

namespace kvor::wire {

// How the frames follow each other on the line.
struct FramingRule {
  // The sensor sends frames on its own, one after another (external-trigger recording). A start
  // inside a frame is then either the next frame (this one was cut short) or two data words that
  // happen to look like a header; what follows tells: a start right behind the frame keeps it, a
  // start right behind the inner one (or the line falling quiet just where the inner one ends)
  // gives it up. Without such evidence the frame that came whole is kept. Until the bytes tell,
  // the frame waits, unless the line has fallen quiet (`settled`).
  bool stream = false;
  bool settled = false;
};

class ReplyFramer {
 public:
  static constexpr std::size_t kCapacity = kBufferBytes;

  // Takes up to `count` bytes as they came off the line; returns how many there was room for.
  std::size_t Append(const std::uint8_t* data, std::size_t count);
  void Clear() {
    size_ = 0;
    missing_ = static_cast<int>(kFrameBytes);
  }
  std::size_t Size() const { return size_; }
  std::size_t Room() const { return kCapacity - size_; }
  // The bytes held, oldest first.
  const std::uint8_t* Data() const { return bytes_; }

  // The echo check's reply is taken as it comes: the first 36 bytes, whatever they hold (its
  // check looks for the sync word itself).
  bool TakeRaw(ReplyBytes& frame);
  // Moves the next whole reply into `frame`; false when none is complete yet (leading bytes that
  // cannot begin one are dropped meanwhile).
  bool Take(const FramingRule& rule, ReplyBytes& frame);
  // Bytes still to come before another Take can succeed: at least 1.
  int Missing() const { return missing_; }

 private:
  bool StartsAt(std::size_t at) const;
  // What to do with a stream frame at the front that has another start at `inner`.
  enum class Verdict : std::uint8_t { Keep, GiveUp, Wait };
  Verdict Judge(std::size_t inner, bool settled);
  // Keeps only the tail of bytes that could still begin a reply.
  void DropUnframed();
  void Drop(std::size_t count);
  void Need(std::size_t total);

  std::uint8_t bytes_[kCapacity]{};
  std::size_t size_ = 0;
  int missing_ = static_cast<int>(kFrameBytes);
};

}  // namespace kvor::wire
