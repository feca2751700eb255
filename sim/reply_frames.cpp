#include "sim/reply_frames.h"

#include <algorithm>

#include "sim/wire_words.h"

namespace kvor::sim {

void SetGenericReply(OutgoingReply& reply, std::uint16_t code, std::uint16_t argument,
                     const std::array<std::uint16_t, 15>& words) {
  std::uint8_t* out = reply.bytes.data();
  PutWord(out, kReplySync);
  PutWord(out + 2, code);
  PutWord(out + 4, argument);
  for (std::size_t i = 0; i < words.size(); ++i) PutWord(out + 6 + 2 * i, words[i]);
  reply.size = kReplyFrameBytes;
  reply.isFrame = true;
}

void SetMeasurementReply(OutgoingReply& reply, std::uint16_t code,
                         const std::array<std::uint16_t, 16>& words) {
  std::uint8_t* out = reply.bytes.data();
  PutWord(out, kReplySync);
  PutWord(out + 2, code);
  for (std::size_t i = 0; i < words.size(); ++i) PutWord(out + 4 + 2 * i, words[i]);
  reply.size = kReplyFrameBytes;
  reply.isFrame = true;
}

void SetRawReply(OutgoingReply& reply, const std::uint8_t* bytes, std::size_t size) {
  reply.size = std::min(size, kMaxReplyBytes);
  std::copy(bytes, bytes + reply.size, reply.bytes.begin());
  reply.isFrame = false;
}

}  // namespace kvor::sim
