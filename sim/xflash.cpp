#include "sim/xflash.h"

#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr std::uint32_t kFlashWords = kFlashPages * kPageWords;
constexpr std::int32_t kDefaultStartUm = 20000;
constexpr std::int32_t kDefaultSpanUm = 30000;
constexpr std::uint16_t kDefaultInfo0 = 1;     // block revision; above 65000 would mean invalid
constexpr std::uint16_t kDefaultInfo1 = 2411;  // calibration serial
}  // namespace

std::optional<FlashPlace> PlaceOf(std::uint32_t address) {
  if (address < kFlashBase || address >= kFlashBase + kFlashWords) return std::nullopt;
  const std::uint32_t index = address - kFlashBase;
  return FlashPlace{index / kPageWords, index % kPageWords};
}

bool RangeInFlash(std::uint32_t address, std::size_t count) {
  return address >= kFlashBase && address + count <= kFlashBase + kFlashWords;
}

std::uint16_t ReadFlash(const FlashPages& flash, std::uint32_t address) {
  const auto place = PlaceOf(address);
  return place ? flash[place->page][place->word] : kErased;
}

void WriteFlash(FlashPages& flash, std::uint32_t address, std::uint16_t word) {
  if (const auto place = PlaceOf(address)) flash[place->page][place->word] = word;
}

std::optional<std::size_t> PageStartingAt(std::uint32_t address) {
  const auto place = PlaceOf(address);
  if (!place || place->word != 0) return std::nullopt;
  return place->page;
}

MeasuringRange RangeOf(const FlashPages& flash) {
  const auto& info = flash[kInfoPage];
  return {JoinPair(info[kInfoStart], info[kInfoStart + 1]),
          JoinPair(info[kInfoSpan], info[kInfoSpan + 1])};
}

FlashPages DefaultFlash(std::uint16_t pixelCount, std::uint16_t calibDataSize) {
  FlashPages flash;
  for (auto& page : flash) page.fill(kErased);

  auto& info = flash[kInfoPage];
  for (std::size_t i = 0; i < 15; ++i) info[i] = 0;
  info[0] = kDefaultInfo0;
  info[1] = kDefaultInfo1;
  info[kInfoTableSize] = calibDataSize >= 2048 ? 2048 : 1024;
  const std::int32_t slope =
      pixelCount > 0 ? static_cast<std::int32_t>(kDefaultSpanUm * 1024LL / pixelCount) : 1024;
  SplitPair(slope, info[kInfoSlope], info[kInfoSlope + 1]);
  SplitPair(kDefaultSpanUm, info[kInfoSpan], info[kInfoSpan + 1]);
  SplitPair(kDefaultStartUm, info[kInfoStart], info[kInfoStart + 1]);

  // A gently bowed rising curve, as a real linearisation of a lens would be.
  const std::size_t tableWords = (kFlashPages - kFirstTablePage) * kPageWords;
  for (std::size_t i = 0; i < tableWords; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(tableWords);
    const double y = x + 0.04 * x * (1.0 - x);
    flash[kFirstTablePage + i / kPageWords][i % kPageWords] =
        static_cast<std::uint16_t>(y * 65000.0);
  }
  return flash;
}

}  // namespace kvor::sim
