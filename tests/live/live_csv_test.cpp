#include "live/live_csv.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>
#include <vector>

#include "live/display_rules.h"

namespace kvor::live {
namespace {

// The rows of a CSV text, split at its CR LF line ends, and each row's fields.
std::vector<std::vector<std::string>> Parse(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < csv.size()) {
    const std::size_t end = csv.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    std::vector<std::string> fields;
    const std::string line = csv.substr(at, end - at);
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = line.find(',', from);
      fields.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(fields);
    at = end + 2;
  }
  return rows;
}

// A history whose sample k holds k + trace / 10 + 0.25 (the fraction shows the decimal point).
std::array<double, kRollTraces * kRollSamples> History() {
  std::array<double, kRollTraces * kRollSamples> h{};
  for (int k = 0; k < kRollSamples; ++k) {
    for (int t = 0; t < kRollTraces; ++t) h[k * kRollTraces + t] = k + t / 10.0 + 0.25;
  }
  return h;
}

TEST(LiveCsv, RollHistoryGivesTheNewestSamplesUnderAHeaderWithUnits) {
  // A decimal comma in the system's language must not reach the file.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const auto history = History();
  struct Case {
    int samples;
    RollUnit unit;
    int firstSample;  // the oldest row's place on the x axis
    int rows;
  };
  const Case cases[] = {
      {0, RollUnit::Pixel, 0, 0},
      {3, RollUnit::Pixel, 97, 3},
      {100, RollUnit::Millimetre, 0, 100},
      {250, RollUnit::Millimetre, 0, 100},  // never more than the history holds
      {-4, RollUnit::Pixel, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    const auto rows = Parse(RollHistoryCsv(history, c.samples, c.unit));
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows + 1);
    const std::string u = c.unit == RollUnit::Pixel ? "_px" : "_mm";
    EXPECT_EQ(rows[0], (std::vector<std::string>{"sample", "upper_limit" + u, "lower_limit" + u,
                                                 "teach" + u, "measured" + u, "analog_trace_5" + u,
                                                 "analog_trace_6" + u}));
    for (int r = 1; r <= c.rows; ++r) {
      const int k = c.firstSample + r - 1;
      ASSERT_EQ(rows[r].size(), 7U);
      EXPECT_EQ(rows[r][0], std::to_string(k));
      for (int t = 0; t < kRollTraces; ++t) {
        EXPECT_DOUBLE_EQ(std::stod(rows[r][t + 1]), history[k * kRollTraces + t]);
        EXPECT_EQ(rows[r][t + 1].find(','), std::string::npos);
      }
    }
    if (c.rows > 0) {
      EXPECT_EQ(rows.back()[4], "99.55");  // the newest measured value
    }
  }
  if (german != nullptr) std::setlocale(LC_NUMERIC, "C");
}

TEST(LiveCsv, VideoLineGivesEverySampleWithItsPixelAndThresholds) {
  std::array<std::uint16_t, 256> levels{};
  std::array<double, 256> pixels{};
  std::array<std::uint16_t, 256> video{};
  std::array<std::uint16_t, 256> trigger{};
  for (int i = 0; i < 256; ++i) {
    levels[i] = static_cast<std::uint16_t>(i == 7 ? 258 : i);
    pixels[i] = i * 9.21875;  // 2360 pixels over 256 samples
    video[i] = 127;
    trigger[i] = 130;
  }
  const auto rows = Parse(VideoLineCsv(levels, pixels, video, trigger));
  ASSERT_EQ(rows.size(), 257U);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"index", "pixel_px", "video_level",
                                               "video_threshold", "trigger_threshold"}));
  EXPECT_EQ(rows[8], (std::vector<std::string>{"7", "64.53125", "258", "127", "130"}));
  EXPECT_EQ(rows[256], (std::vector<std::string>{"255", "2350.78125", "255", "127", "130"}));
  // Shorter inputs: as many rows as the shortest has samples.
  EXPECT_EQ(Parse(VideoLineCsv(levels, std::span(pixels).first(10), video, trigger)).size(), 11U);
}

}  // namespace
}  // namespace kvor::live
