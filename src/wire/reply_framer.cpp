#include "wire/reply_framer.h"

#include <algorithm>
#include <cstring>

namespace kvor::wire {

namespace {
constexpr std::size_t kHeaderBytes = 4;  // sync word and reply code
constexpr std::size_t kFrame = kFrameBytes;
// Bytes that show whether a start stands right behind a frame at the front.
constexpr std::size_t kFrameAndHeader = kFrame + kHeaderBytes;
}  // namespace

std::size_t ReplyFramer::Append(const std::uint8_t* data, std::size_t count) {
  const std::size_t n = std::min(count, Room());
  if (n > 0) std::memcpy(bytes_ + size_, data, n);
  size_ += n;
  return n;
}

bool ReplyFramer::StartsAt(std::size_t at) const {
  return at + kHeaderBytes <= size_ && WordAt(bytes_ + at) == kSyncWord &&
         KnownReplyCode(WordAt(bytes_ + at + 2));
}

void ReplyFramer::Drop(std::size_t count) {
  count = std::min(count, size_);
  std::memmove(bytes_, bytes_ + count, size_ - count);
  size_ -= count;
}

void ReplyFramer::Need(std::size_t total) {
  missing_ = total > size_ ? static_cast<int>(total - size_) : 1;
}

void ReplyFramer::DropUnframed() {
  // The last three bytes may be the first part of a header: 00, 00 AA, or 00 AA and a code's
  // high byte.
  for (std::size_t keep = std::min<std::size_t>(3, size_); keep > 0; --keep) {
    const std::uint8_t* tail = bytes_ + size_ - keep;
    if (tail[0] == 0x00 && (keep == 1 || tail[1] == 0xAA)) {
      Drop(size_ - keep);
      return;
    }
  }
  size_ = 0;
}

bool ReplyFramer::TakeRaw(ReplyBytes& frame) {
  if (size_ < kFrame) {
    Need(kFrame);
    return false;
  }
  std::memcpy(frame.data(), bytes_, kFrame);
  Drop(kFrame);
  Need(kFrame);
  return true;
}

ReplyFramer::Verdict ReplyFramer::Judge(std::size_t inner, bool settled) {
  // The frame at the front came whole (36 bytes) if a start stands right behind it; the inner
  // start is the real next frame (the front one was cut short) if a start stands right behind
  // the inner frame. The first start behind the front frame says which.
  const std::size_t innerEnd = inner + kFrame;
  for (std::size_t at = kFrame; at + kHeaderBytes <= size_ && at <= innerEnd; ++at) {
    if (!StartsAt(at)) continue;
    // A frame began where the inner one would still be running: the inner one is data.
    return at == innerEnd ? Verdict::GiveUp : Verdict::Keep;
  }
  // Neither frame has a start behind it: the one that came whole is kept.
  if (size_ >= innerEnd + kHeaderBytes) return Verdict::Keep;
  if (settled) {
    // The line fell quiet: exactly where the inner frame ends, it was the last frame sent;
    // anywhere else the front frame came whole (with stray bytes behind it, perhaps).
    return size_ == innerEnd ? Verdict::GiveUp : Verdict::Keep;
  }
  Need(size_ < kFrameAndHeader ? kFrameAndHeader : innerEnd + kHeaderBytes);
  return Verdict::Wait;
}

bool ReplyFramer::Take(const FramingRule& rule, ReplyBytes& frame) {
  for (;;) {
    std::size_t start = 0;
    while (start + kHeaderBytes <= size_ && !StartsAt(start)) ++start;
    if (start + kHeaderBytes > size_) {
      DropUnframed();
      Need(kFrame);
      return false;
    }
    Drop(start);
    if (size_ < kFrame) {
      Need(kFrame);
      return false;
    }
    if (rule.stream) {
      std::size_t inner = 1;
      while (inner < kFrame && !StartsAt(inner)) ++inner;
      if (inner < kFrame) {
        switch (Judge(inner, rule.settled)) {
          case Verdict::Keep:
            break;
          case Verdict::GiveUp:
            Drop(inner);
            continue;
          case Verdict::Wait:
            return false;
        }
      }
    }
    std::memcpy(frame.data(), bytes_, kFrame);
    Drop(kFrame);
    Need(kFrame);
    return true;
  }
}

}  // namespace kvor::wire
