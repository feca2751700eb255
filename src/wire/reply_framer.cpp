#include "wire/reply_framer.h"

#include <algorithm>
#include <cstring>

namespace kvor::wire {

namespace {
constexpr std::size_t kHeaderBytes = 4;  // sync word and reply code
}

bool PlausibleReplyCode(std::uint16_t request, std::uint16_t replyCode) {
  const auto measurementOrRecorder = [](std::uint16_t code) {
    return code == cmd::kMeasure || code == cmd::kMeasureExt || code == cmd::kRecorder ||
           code == cmd::kRecorderAlt;
  };
  switch (request) {
    case cmd::kMeasure:
    case cmd::kMeasureExt:
      return replyCode == request;
    case cmd::kRecorder:
    case cmd::kRecorderAlt:
      return replyCode == cmd::kRecorder || replyCode == cmd::kRecorderAlt;
    case cmd::kHardwareInfo:
      return true;
    default:
      return !measurementOrRecorder(replyCode);
  }
}

std::size_t ReplyFramer::Append(const std::uint8_t* data, std::size_t count) {
  const std::size_t n = std::min(count, Room());
  if (n > 0) std::memcpy(bytes_ + size_, data, n);
  size_ += n;
  return n;
}

bool ReplyFramer::StartsAt(std::size_t at, const ReplyExpectation& expect) const {
  return at + kHeaderBytes <= size_ && WordAt(bytes_ + at) == kSyncWord &&
         PlausibleReplyCode(expect.request, WordAt(bytes_ + at + 2));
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

bool ReplyFramer::TakeRaw(ByteBuffer& frame) {
  if (size_ < kFrameBytes) {
    Need(kFrameBytes);
    return false;
  }
  std::memcpy(frame.data(), bytes_, kFrameBytes);
  Drop(kFrameBytes);
  Need(kFrameBytes);
  return true;
}

bool ReplyFramer::Take(const ReplyExpectation& expect, ByteBuffer& frame) {
  for (;;) {
    std::size_t start = 0;
    while (start + kHeaderBytes <= size_ && !StartsAt(start, expect)) ++start;
    if (start + kHeaderBytes > size_) {
      DropUnframed();
      Need(kFrameBytes);
      return false;
    }
    Drop(start);
    if (size_ < kFrameBytes) {
      Need(kFrameBytes);
      return false;
    }
    if (expect.stream) {
      // Another start inside this frame: either this one was cut short and the other is the next
      // frame, or two data words happen to look like a header. Frames the sensor sends on its
      // own follow each other byte for byte, so a start right behind this frame settles it for
      // this one; the other frame complete, or the line quiet, settles it for the other.
      std::size_t other = 1;
      while (other < kFrameBytes && !StartsAt(other, expect)) ++other;
      if (other < kFrameBytes && !StartsAt(kFrameBytes, expect)) {
        if (size_ >= other + kFrameBytes || expect.settled) {
          Drop(other);
          continue;
        }
        const bool behindKnown = size_ >= kFrameBytes + kHeaderBytes;
        Need(behindKnown ? other + kFrameBytes
                         : std::min(other + kFrameBytes, kFrameBytes + kHeaderBytes));
        return false;
      }
    }
    std::memcpy(frame.data(), bytes_, kFrameBytes);
    Drop(kFrameBytes);
    Need(kFrameBytes);
    return true;
  }
}

}  // namespace kvor::wire
