// Big-endian 16-bit words and 32-bit pairs as they stand on the line. The sensor model keeps its
// own copy of these few helpers so that it never shares an encoding with the program it tests.
#pragma once

#include <cstdint>

namespace kvor::sim {

inline std::uint16_t GetWord(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline void PutWord(std::uint8_t* bytes, std::uint16_t word) {
  bytes[0] = static_cast<std::uint8_t>(word >> 8);
  bytes[1] = static_cast<std::uint8_t>(word & 0xFF);
}

// 32-bit values travel as two words, the low half first.
inline std::int32_t JoinPair(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) |
                                   (static_cast<std::uint32_t>(high) << 16));
}

inline void SplitPair(std::int32_t value, std::uint16_t& low, std::uint16_t& high) {
  const auto bits = static_cast<std::uint32_t>(value);
  low = static_cast<std::uint16_t>(bits & 0xFFFF);
  high = static_cast<std::uint16_t>(bits >> 16);
}

}  // namespace kvor::sim
