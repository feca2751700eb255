// Words as the wire carries them: 16-bit words most significant byte first, and 32-bit values as
// two consecutive words, low word first, read back as signed 32-bit. Also the one home of the
// conversions of a real number (from a field of the window, or a computation on wire values) to
// the integer a word holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// A 16-bit result (a sum or difference of pixel values) kept as the sensor's word would keep it:
// modulo 2^16, read as signed.
constexpr std::int32_t Signed16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// A 32-bit field taken as the unsigned number its two words hold (how scales and shown values
// read it).
constexpr std::uint32_t Unsigned32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

// Real numbers to integers. A field may hold anything an operator can type or a file can bring,
// so every conversion is defined for all of it: NaN gives 0, and values beyond the integer's range
// give its nearest end.

// The whole part (towards zero), within the signed 32-bit range.
inline std::int32_t TruncatedInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

// The whole part (towards zero), within the unsigned 32-bit range (negatives give 0).
inline std::uint32_t TruncatedUint32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::clamp(std::trunc(value), 0.0, kMax));
}

// The nearest whole number, halfway cases away from zero, within the signed 32-bit range.
inline std::int32_t RoundedInt32(double value) {
  return TruncatedInt32(std::round(value));
}

// The nearest whole number, halfway cases away from zero, as a real number limited to +-9e15 so
// that it always fits a 64-bit integer exactly.
inline double RoundedWhole(double value) {
  constexpr double kLimit = 9.0e15;
  if (std::isnan(value)) return 0.0;
  return std::round(std::clamp(value, -kLimit, kLimit));
}

// A real number with its fraction dropped toward zero. A value within floating-point noise of a
// whole number counts as that number, so 1.001 mm read back as 1.001 x 1000 is 1001 micrometres
// and not 1000. Limited to +-9e15.
inline std::int64_t DropFraction(double value) {
  constexpr double kLimit = 9.0e15;
  if (std::isnan(value)) return 0;
  value = std::clamp(value, -kLimit, kLimit);
  const double whole = std::round(value);
  const double noise = std::max(1.0, std::abs(value)) * 1e-12;
  return static_cast<std::int64_t>(std::abs(value - whole) <= noise ? whole : std::trunc(value));
}

}  // namespace kvor::wire
