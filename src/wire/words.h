// Words as the wire carries them: 16-bit words most significant byte first, and 32-bit values as
// two consecutive words, low word first, read back as signed 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvor::wire {

// A big-endian word of a byte buffer.
constexpr std::uint16_t WordAt(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

constexpr void PutWord(std::uint8_t* at, std::uint16_t word) {
  at[0] = static_cast<std::uint8_t>(word >> 8);
  at[1] = static_cast<std::uint8_t>(word & 0xFF);
}

constexpr std::int32_t JoinWords(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) |
                                   (static_cast<std::uint32_t>(high) << 16));
}
constexpr std::uint16_t LowWord(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}
constexpr std::uint16_t HighWord(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
}

// The 32-bit value whose low word stands at `low` in a run of words.
constexpr std::int32_t PairAt(std::span<const std::uint16_t> words, std::size_t low) {
  return JoinWords(words[low], words[low + 1]);
}

// A 64-bit intermediate result kept as the sensor's two words would keep it: modulo 2^32, read as
// signed.
constexpr std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A 32-bit field taken as the unsigned number its two words hold (how scales and shown values
// read it).
constexpr std::uint32_t Unsigned32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace kvor::wire
