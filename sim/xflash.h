// The sensor's external calibration flash: ten pages of 256 words from address 0x1000, the
// calibration information block at the start of page 1 and the linearisation table in pages 2-9.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvor::sim {

inline constexpr std::size_t kFlashPages = 10;
inline constexpr std::size_t kPageWords = 256;
inline constexpr std::uint32_t kFlashBase = 0x1000;
inline constexpr std::uint16_t kErased = 0xFFFF;
using FlashPages = std::array<std::array<std::uint16_t, kPageWords>, kFlashPages>;

inline constexpr std::size_t kInfoPage = 1;
inline constexpr std::uint16_t kInfoAddress = 0x1100;
inline constexpr std::size_t kFirstTablePage = 2;
// Words of the information block.
inline constexpr std::size_t kInfoTableSize = 3;
inline constexpr std::size_t kInfoSlope = 8;   // slope x 1024, 32-bit, low word first
inline constexpr std::size_t kInfoSpan = 10;   // measuring-range span, micrometres, 32-bit
inline constexpr std::size_t kInfoStart = 12;  // measuring-range start, micrometres, 32-bit

// Where a flash word lives.
struct FlashPlace {
  std::size_t page = 0;
  std::size_t word = 0;
};

// The place of the word at `address`, none outside the flash.
std::optional<FlashPlace> PlaceOf(std::uint32_t address);

// True when `count` words from `address` lie inside the flash.
bool RangeInFlash(std::uint32_t address, std::size_t count);

std::uint16_t ReadFlash(const FlashPages& flash, std::uint32_t address);
void WriteFlash(FlashPages& flash, std::uint32_t address, std::uint16_t word);

// The page whose first word is at `address`, none for any other address.
std::optional<std::size_t> PageStartingAt(std::uint32_t address);

// The measuring range the information block gives, in micrometres.
struct MeasuringRange {
  std::int32_t start = 0;
  std::int32_t span = 0;
};
MeasuringRange RangeOf(const FlashPages& flash);

// How a sensor's firmware may keep its calibration flash otherwise than asked, for the PC's
// checks: both off from the factory.
struct FlashQuirks {
  // The code the acknowledgements of the writes (information block, page erase and both table
  // writes) carry in place of their request's; 0: their own.
  std::uint16_t ackCode = 0;
  // The word of the information block (0..14) that every write of the block stores with its bits
  // inverted, acknowledged as usual; negative: the block is stored as written.
  int alteredInfoWord = -1;
};

// A factory-fresh flash: a valid information block for a 30 mm range starting at 20 mm, a
// rising linearisation table, everything else erased.
FlashPages DefaultFlash(std::uint16_t pixelCount, std::uint16_t calibDataSize);

}  // namespace kvor::sim
