// The live data as CSV for spreadsheets: UTF-8 text, '.' as the decimal point whatever the
// system's language, CR LF line ends, and one header line naming each column with its unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kvor::live {

enum class RollUnit : std::uint8_t { Pixel, Millimetre };

// The newest `samples` samples of the roll graph's history (samples of six interleaved traces,
// oldest first), one row each, oldest first: the sample's place on the graph's x axis, then the
// upper and lower limit, the teach value, the measured value and the two traces the analog-output
// mode chooses. `samples` is held to what the history holds.
std::string RollHistoryCsv(std::span<const double> history, int samples, RollUnit unit);

// The video line, one row per sample: its index, the pixel it is drawn at, its level, and the
// video and trigger thresholds at that sample. Rows stop at the shortest of the four.
std::string VideoLineCsv(std::span<const std::uint16_t> levels, std::span<const double> pixels,
                         std::span<const std::uint16_t> videoThreshold,
                         std::span<const std::uint16_t> triggerThreshold);

}  // namespace kvor::live
