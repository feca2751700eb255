// The calibration information block (15 words, the data words of one frame) and what its words
// mean: information words 0 to 3, the slope x 1024 (words 8-9), the measuring-range span (10-11)
// and its start (12-13) in micrometres, each 32-bit value low word first.
#pragma once

#include <array>
#include <cstdint>

#include "wire/words.h"

namespace kvor::calib {

using InfoBlock = std::array<std::uint16_t, 15>;

inline constexpr std::size_t kSlopeWord = 8;
inline constexpr std::size_t kSpanWord = 10;
inline constexpr std::size_t kStartWord = 12;
// A block whose word 0 is above this, read back from the sensor, is marked invalid.
inline constexpr std::uint16_t kInvalidInfoWord0 = 65000;

constexpr std::int32_t SpanUm(const InfoBlock& info) {
  return wire::PairAt(info, kSpanWord);
}
constexpr std::int32_t StartUm(const InfoBlock& info) {
  return wire::PairAt(info, kStartWord);
}
// Micrometres per pixel: the slope words are the unsigned slope x 1024.
constexpr double Slope(const InfoBlock& info) {
  return wire::Unsigned32(wire::PairAt(info, kSlopeWord)) / 1024.0;
}

}  // namespace kvor::calib
