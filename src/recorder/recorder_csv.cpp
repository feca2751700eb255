#include "recorder/recorder_csv.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "wire/text_number.h"

namespace kvor::recorder {

namespace {

// The file is single-byte text: every byte above 0x7F (the micro sign) becomes its UTF-8 pair.
std::string Utf8Of(std::string_view latin1) {
  std::string out;
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// Lines without their CR LF (a lone LF also ends a line); a last line without its end is
// returned as incomplete.
std::vector<std::string_view> LinesOf(std::string_view text, bool& lastIncomplete) {
  std::vector<std::string_view> lines;
  lastIncomplete = false;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back(text);
      lastIncomplete = true;
      break;
    }
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::vector<std::string_view> FieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// "Label:\tvalue" with the label's start as given; the value, or nothing.
std::optional<std::string_view> ValueAfter(std::string_view line, std::string_view label) {
  if (line.substr(0, label.size()) != label) return std::nullopt;
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  return line.substr(tab + 1);
}

using wire::NumberOf;

// MM-DD-YYYY and HH:MM:SS as a point in time (no time zone: the file has none).
std::optional<std::chrono::sys_time<std::chrono::milliseconds>> StartOf(std::string_view date,
                                                                        std::string_view time) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || time.size() != 8 || time[2] != ':' ||
      time[5] != ':') {
    return std::nullopt;
  }
  const auto month = NumberOf<unsigned>(date.substr(0, 2));
  const auto day = NumberOf<unsigned>(date.substr(3, 2));
  const auto year = NumberOf<int>(date.substr(6, 4));
  const auto h = NumberOf<int>(time.substr(0, 2));
  const auto m = NumberOf<int>(time.substr(3, 2));
  const auto s = NumberOf<int>(time.substr(6, 2));
  if (!month || !day || !year || !h || !m || !s || *h > 23 || *m > 59 || *s > 60) {
    return std::nullopt;
  }
  const std::chrono::year_month_day ymd{std::chrono::year(*year), std::chrono::month(*month),
                                        std::chrono::day(*day)};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd) + std::chrono::hours(*h) + std::chrono::minutes(*m) +
         std::chrono::seconds(*s);
}

// 2026-12-15T18:10:36, with milliseconds only when there are any.
std::string IsoText(std::chrono::sys_time<std::chrono::milliseconds> when) {
  const auto days = std::chrono::floor<std::chrono::days>(when);
  const std::chrono::year_month_day ymd{days};
  const std::chrono::hh_mm_ss hms{when - days};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  std::string out = text;
  if (const auto ms = hms.subseconds().count(); ms != 0) {
    std::snprintf(text, sizeof text, ".%03d", static_cast<int>(ms));
    out += text;
  }
  return out;
}

// Seconds with up to three decimals and no trailing zeros: 0.5, 1, 2.25.
std::string SecondsText(long long ms) {
  std::string out = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    char text[8];
    std::snprintf(text, sizeof text, ".%03lld", rest);
    std::string frac = text;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  return out;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

CsvResult RecorderFileToCsv(std::string_view file) {
  CsvResult result;
  bool lastIncomplete = false;
  std::vector<std::string_view> lines = LinesOf(file, lastIncomplete);
  if (lastIncomplete) lines.pop_back();  // a recording cut off in the middle of a row
  const auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  if (lines.size() < 7) return fail("not a recorder file: its header is incomplete");

  const auto date = ValueAfter(lines[0], "Date:");
  const auto time = ValueAfter(lines[1], "Time:");
  const auto interval = ValueAfter(lines[2], "Time-Increment[s]:");
  const auto samples = ValueAfter(lines[3], "Number of Samples:");
  const auto offset = ValueAfter(lines[4], "Offset-Value [");
  const auto slope = ValueAfter(lines[5], "Slope-Value [");
  const auto range = ValueAfter(lines[5], "Range-Value [");
  if (!date || !time || !interval || !samples || !offset || (!slope && !range)) {
    return fail("not a recorder file: its header lines are not the recorder's");
  }
  const auto start = StartOf(*date, *time);
  const auto seconds = NumberOf<double>(*interval);
  if (!start) return fail("the recorder file's date or time cannot be read");
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
    return fail("the recorder file's time increment cannot be read");
  }
  const std::vector<std::string_view> titles = FieldsOf(lines[6]);

  std::string& out = result.csv;
  out += "start," + IsoText(*start) + "\r\n";
  out += "interval_s," + Field(*interval) + "\r\n";
  out += "samples," + Field(*samples) + "\r\n";
  out += "offset_um," + Field(*offset) + "\r\n";
  out += (slope ? "slope_um_per_pixel," + Field(*slope) : "range_um," + Field(*range)) + "\r\n";
  out += "\r\nsample,time,elapsed_s";
  for (const std::string_view title : titles) {
    out += ',';
    out += Field(Utf8Of(title));
  }
  out += "\r\n";

  const auto intervalMs = static_cast<long long>(std::llround(*seconds * 1000.0));
  long long n = 0;
  for (std::size_t i = 7; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string_view> values = FieldsOf(lines[i]);
    if (values.size() != titles.size()) {
      return fail("line " + std::to_string(i + 1) + " of the recorder file has " +
                  std::to_string(values.size()) + " values for " + std::to_string(titles.size()) +
                  " columns");
    }
    ++n;
    out += std::to_string(n);
    if (intervalMs > 0) {
      const long long ms = n * intervalMs;
      out += ',';
      out += IsoText(*start + std::chrono::milliseconds(ms));
      out += ',';
      out += SecondsText(ms);
    } else {
      out += ",,";
    }
    for (const std::string_view v : values) {
      out += ',';
      out += Field(Utf8Of(v));
    }
    out += "\r\n";
  }
  result.ok = true;
  return result;
}

}  // namespace kvor::recorder
