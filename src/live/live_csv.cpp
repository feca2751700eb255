/*
 * Both exporters build their text by appending to one string: a header line, then one line per
 * row, with every number going through an AppendNumber overload. They share no state and only read
 * the spans they are given. The row count is cut to what the spans hold before any element is
 * read, so empty input gives the header alone.
 */
#include "live/live_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "live/display_rules.h"

namespace kvor::live {

namespace {

// The shortest text that reads back as the same number, always with '.' (to_chars knows no
// locale). A value that is not a number leaves its field empty.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) return;
  // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308, so
  // 32 are enough.
  std::array<char, 32> text{};
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc()) out.append(text.data(), end);
}

void AppendNumber(std::string& out, long long value) {
  out += std::to_string(value);
}

}  // namespace

std::string RollHistoryCsv(std::span<const double> history, int samples, RollUnit unit) {
  const int held = static_cast<int>(history.size()) / kRollTraces;
  // A negative request becomes 0 rows.
  const int rows = std::clamp(samples, 0, held);
  const char* u = unit == RollUnit::Pixel ? "_px" : "_mm";
  std::string out = "sample";
  for (const char* name :
       {"upper_limit", "lower_limit", "teach", "measured", "analog_trace_5", "analog_trace_6"}) {
    out += ',';
    out += name;
    out += u;
  }
  out += "\r\n";
  // With 60 values held and 3 samples asked for, held is 10 and k runs from 7 to 9: the newest
  // rows keep their places in the history.
  for (int k = held - rows; k < held; ++k) {
    // The cast picks the integer overload; a plain int would be ambiguous between the two.
    AppendNumber(out, static_cast<long long>(k));
    for (int t = 0; t < kRollTraces; ++t) {
      out += ',';
      AppendNumber(out, history[static_cast<std::size_t>(k) * kRollTraces + t]);
    }
    out += "\r\n";
  }
  return out;
}

std::string VideoLineCsv(std::span<const std::uint16_t> levels, std::span<const double> pixels,
                         std::span<const std::uint16_t> videoThreshold,
                         std::span<const std::uint16_t> triggerThreshold) {
  const std::size_t rows =
      std::min({levels.size(), pixels.size(), videoThreshold.size(), triggerThreshold.size()});
  std::string out = "index,pixel_px,video_level,video_threshold,trigger_threshold\r\n";
  for (std::size_t i = 0; i < rows; ++i) {
    AppendNumber(out, static_cast<long long>(i));
    out += ',';
    AppendNumber(out, pixels[i]);
    out += ',';
    AppendNumber(out, static_cast<long long>(levels[i]));
    out += ',';
    AppendNumber(out, static_cast<long long>(videoThreshold[i]));
    out += ',';
    AppendNumber(out, static_cast<long long>(triggerThreshold[i]));
    out += "\r\n";
  }
  return out;
}

}  // namespace kvor::live
