#include "recorder/recorder_csv.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "wire/text_number.h"

namespace kvor::recorder {

namespace {

using Micros = std::chrono::microseconds;
using TimePoint = std::chrono::sys_time<Micros>;

// The last moment an ISO 8601 date of four year digits can show.
constexpr TimePoint kLastShownTime =
    std::chrono::sys_days(std::chrono::year(9999) / 12 / 31) + std::chrono::days(1) - Micros(1);

// The file is single-byte text: every byte above 0x7F (the micro sign) becomes its UTF-8 pair.
void AppendUtf8Of(std::string& out, std::string_view latin1) {
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
}

// The file's lines one after another, without their CR LF (a lone LF also ends a line). A last
// line without its end is a row cut off by the recording's end and is not given.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    const auto lf = rest_.find('\n');
    if (lf == std::string_view::npos) return false;
    line = rest_.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest_.remove_prefix(lf + 1);
    ++number_;
    return true;
  }
  std::size_t Number() const { return number_; }  // of the line given last, from 1
  // How many more lines there can be at most: the line ends still ahead.
  std::size_t LinesLeft() const {
    return static_cast<std::size_t>(std::count(rest_.begin(), rest_.end(), '\n'));
  }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// The TAB-separated fields of a line, into a vector kept from row to row.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return;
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

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MM-DD-YYYY and HH:MM:SS as a point in time (no time zone: the file has none).
std::optional<TimePoint> StartOf(std::string_view date, std::string_view time) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || time.size() != 8 || time[2] != ':' ||
      time[5] != ':') {
    return std::nullopt;
  }
  for (const std::string_view part : {date.substr(0, 2), date.substr(3, 2), date.substr(6, 4),
                                      time.substr(0, 2), time.substr(3, 2), time.substr(6, 2)}) {
    if (!AllDigits(part)) return std::nullopt;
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

// A fraction of a second in as few digits as it needs of three or six (".5" stays ".500"): the
// milliseconds of the times the recorder plans, the microseconds of anything finer.
void AppendFraction(std::string& out, long long micros, bool trimZeros) {
  if (micros == 0) return;
  char text[24];
  if (micros % 1000 == 0) {
    std::snprintf(text, sizeof text, ".%03lld", micros / 1000);
  } else {
    std::snprintf(text, sizeof text, ".%06lld", micros);
  }
  std::string_view digits = text;
  if (trimZeros) digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  out += digits;
}

// 2026-12-15T18:10:36, with milliseconds (or microseconds) only when there are any.
void AppendIsoText(std::string& out, TimePoint when) {
  const auto days = std::chrono::floor<std::chrono::days>(when);
  const std::chrono::year_month_day ymd{days};
  const std::chrono::hh_mm_ss hms{when - days};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  out += text;
  AppendFraction(out, hms.subseconds().count(), false);
}

// Seconds with up to six decimals and no trailing zeros: 0.5, 1, 2.25, 0.000125.
void AppendSecondsText(std::string& out, long long micros) {
  out += std::to_string(micros / 1000000);
  AppendFraction(out, micros % 1000000, true);
}

// A number as a spreadsheet reads one: an optional minus, digits with an optional fraction, an
// optional exponent.
bool IsNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// A cell: a text a spreadsheet would take for a formula gets a leading apostrophe; quoted when it
// holds a comma, a quote or a line break. `text` is UTF-8 already.
void AppendCell(std::string& out, std::string_view text) {
  const bool formulaLike =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  const bool guard = formulaLike && !IsNumber(text);
  if (!guard && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out += '"';
  if (guard) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

// A cell from the recorder file's own single-byte text.
void AppendFileCell(std::string& out, std::string_view latin1, std::string& scratch) {
  scratch.clear();
  AppendUtf8Of(scratch, latin1);
  AppendCell(out, scratch);
}

// A sample's time in whole microseconds since the start; nothing when it cannot be shown (not a
// number, before the start, or beyond `spanMicros`, the last moment a date can show). Checked
// as a real number first, so the conversion to an integer is always defined.
std::optional<long long> MicrosOf(double micros, double spanMicros) {
  if (!std::isfinite(micros) || micros < 0.0 || micros > spanMicros) return std::nullopt;
  return std::llround(micros);
}

CsvResult Convert(std::string_view file, const std::span<const double>* measured) {
  CsvResult result;
  const auto fail = [&](std::string why) {
    result.csv.clear();
    result.error = std::move(why);
    return result;
  };
  Lines lines(file);
  std::string_view header[7];
  for (std::string_view& line : header) {
    if (!lines.Next(line)) return fail("not a recorder file: its header is incomplete");
  }

  const auto date = ValueAfter(header[0], "Date:");
  const auto time = ValueAfter(header[1], "Time:");
  const auto interval = ValueAfter(header[2], "Time-Increment[s]:");
  const auto samples = ValueAfter(header[3], "Number of Samples:");
  const auto offset = ValueAfter(header[4], "Offset-Value [");
  const auto slope = ValueAfter(header[5], "Slope-Value [");
  const auto range = ValueAfter(header[5], "Range-Value [");
  if (!date || !time || !interval || !samples || !offset || (!slope && !range)) {
    return fail("not a recorder file: its header lines are not the recorder's");
  }
  const auto start = StartOf(*date, *time);
  const auto seconds = NumberOf<double>(*interval);
  if (!start) return fail("the recorder file's date or time cannot be read");
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
    return fail("the recorder file's time increment cannot be read");
  }
  const double spanMicros = static_cast<double>((kLastShownTime - *start).count());

  // Nominal times are shown only when every row's is: a microsecond apart at least, and the
  // last row's still a date. The rows are counted by their line ends, which is never too few.
  const double intervalMicros = *seconds * 1e6;
  bool nominalShown = false;
  std::string note;
  if (measured == nullptr && *seconds > 0.0) {
    const double last = static_cast<double>(lines.LinesLeft()) * intervalMicros;
    if (intervalMicros < 1.0) {
      note = "the time increment is below a microsecond: no nominal times";
    } else if (!(last <= spanMicros)) {
      note = "the time increment takes the samples past the year 9999: no nominal times";
    } else {
      nominalShown = true;
    }
  }

  std::string& out = result.csv;
  // About what the CSV takes of the file: each value once more, widened by its comma, UTF-8 and
  // times; reserved once, so that a large file is not copied again and again as it grows.
  out.reserve(file.size() + file.size() / 2 + lines.LinesLeft() * 40 + 512);
  std::string scratch;
  out += "start,";
  AppendIsoText(out, *start);
  out += "\r\ninterval_s,";
  AppendFileCell(out, *interval, scratch);
  out += "\r\nsamples,";
  AppendFileCell(out, *samples, scratch);
  out += "\r\noffset_um,";
  AppendFileCell(out, *offset, scratch);
  out += slope ? "\r\nslope_um_per_pixel," : "\r\nrange_um,";
  AppendFileCell(out, slope ? *slope : *range, scratch);
  out += "\r\n";
  if (!note.empty()) out += "note," + note + "\r\n";
  out += measured != nullptr ? "\r\nsample,time,elapsed_s"
                             : "\r\nsample,nominal_time,nominal_elapsed_s";
  std::vector<std::string_view> titles;
  SplitFields(header[6], titles);
  for (const std::string_view title : titles) {
    out += ',';
    AppendFileCell(out, title, scratch);
  }
  out += "\r\n";

  std::vector<std::string_view> values;
  std::size_t n = 0;
  for (std::string_view line; lines.Next(line);) {
    if (line.empty()) continue;
    SplitFields(line, values);
    if (values.size() != titles.size()) {
      return fail("line " + std::to_string(lines.Number()) + " of the recorder file has " +
                  std::to_string(values.size()) + " values for " + std::to_string(titles.size()) +
                  " columns");
    }
    ++n;
    out += std::to_string(n);
    std::optional<long long> at;
    if (measured != nullptr) {
      if (n > measured->size()) return fail("row " + std::to_string(n) + " has no measured time");
      at = MicrosOf((*measured)[n - 1] * 1e6, spanMicros);
      if (!at) return fail("the measured time of row " + std::to_string(n) + " cannot be shown");
    } else if (nominalShown) {
      at = MicrosOf(static_cast<double>(n) * intervalMicros, spanMicros);
    }
    if (at) {
      out += ',';
      AppendIsoText(out, *start + Micros(*at));
      out += ',';
      AppendSecondsText(out, *at);
    } else {
      out += ",,";
    }
    for (const std::string_view v : values) {
      out += ',';
      AppendFileCell(out, v, scratch);
    }
    out += "\r\n";
  }
  if (measured != nullptr && measured->size() != n) {
    return fail(std::to_string(measured->size()) + " measured times for " + std::to_string(n) +
                " rows");
  }
  result.ok = true;
  return result;
}

}  // namespace

CsvResult RecorderFileToCsv(std::string_view file) {
  return Convert(file, nullptr);
}

CsvResult RecorderFileToCsvWithTimes(std::string_view file,
                                     std::span<const double> measuredSeconds) {
  return Convert(file, &measuredSeconds);
}

}  // namespace kvor::recorder
