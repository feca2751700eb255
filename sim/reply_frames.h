// What the sensor sends back: a generic frame (code, argument echo and 15 data words), a
// measurement frame (code and 16 data words from byte 4), or a raw block without a header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvor::sim {

inline constexpr std::uint16_t kReplySync = 0x00AA;
inline constexpr std::size_t kReplyFrameBytes = 36;
// The longest reply is a video block.
inline constexpr std::size_t kMaxReplyBytes = 128;

struct OutgoingReply {
  std::array<std::uint8_t, kMaxReplyBytes> bytes{};
  std::size_t size = 0;
  bool isFrame = true;
  int switchBaudTo = -1;  // a baud-rate index the sensor takes once this reply has left
};

void SetGenericReply(OutgoingReply& reply, std::uint16_t code, std::uint16_t argument,
                     const std::array<std::uint16_t, 15>& words);
void SetMeasurementReply(OutgoingReply& reply, std::uint16_t code,
                         const std::array<std::uint16_t, 16>& words);
// Copies at most kMaxReplyBytes.
void SetRawReply(OutgoingReply& reply, const std::uint8_t* bytes, std::size_t size);

}  // namespace kvor::sim
