/*
 * Turns measurement frames, video lines and finished recordings into CSV rows and JSON lines. The
 * live formatters take a time already written as text plus the elapsed seconds; FrameClock and
 * IsoUtc can derive both from one timer reading. CSV rows carry the decoded words through
 * EndOfRow, while RunJson carries the displayed values with their decimals. RecordingJsonLines
 * starts from CSV text instead, splitting it back into cells and taking its times from the same
 * kind of clock. Nothing here keeps state between calls.
 */
#include "cli/frame_text.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/json_text.h"

namespace kvor::cli {

namespace {

// The decimals a millimetre display shows: the model's, or the window's own (three) when the
// model has none.
int DecimalsOr3(int places) {
  // kKeepDecimals is a marker, not a digit count, so it has to be replaced before it reaches Real.
  return places == wire::kKeepDecimals ? 3 : places;
}

constexpr int kIntegrationTimeDecimals = 3;

// ",v1,v2,...,time\n" after a row's first cells.
template <typename Values>
std::string EndOfRow(std::string row, const Values& values, std::string_view time) {
  // Row "3,0.125" with values 10 and 20 and time T becomes "3,0.125,10,20,T". Nothing is quoted
  // here, so no cell may hold a comma.
  for (const auto v : values) {
    row += ',';
    row += std::to_string(v);
  }
  row += ',';
  row += time;
  row += '\n';
  return row;
}

// The cells of one CSV line: commas between, a cell in quotes may hold commas and doubled quotes.
std::vector<std::string> CsvCells(std::string_view line) {
  // Starting with one cell means even an empty line gives one; "a,,b" gives three, the middle one
  // empty.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // This test must come before the one for a closing quote: the cell "5"" x" yields 5" x, as
      // the pair adds one quote and ++i skips its second half.
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        cells.back() += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      cells.emplace_back();
    } else {
      cells.back() += ch;
    }
  }
  return cells;
}

// A number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t first = i;
  const std::size_t whole = digits();
  // "0.5" passes, but "007" is refused for its leading zeros and so goes out as text. The sign is
  // already skipped, so "-07" is refused too.
  if (whole == 0 || (whole > 1 && t[first] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::chrono::system_clock::time_point FrameClock::WallAt(double timer) const {
  // With timerStart 12.5, a timer of 12.625 gives 0.125 s after wallStart, even if the PC's clock
  // was set in between.
  const auto since = std::chrono::duration<double>(Elapsed(timer));
  return wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

std::string IsoUtc(std::chrono::system_clock::time_point when) {
  // Rounds down, so .1259 s prints as .125, where SecondsText rounds the same fraction to 0.126.
  // Floor also keeps the time of day from going negative before 1970.
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(when);
  const auto days = std::chrono::floor<std::chrono::days>(ms);
  const std::chrono::year_month_day ymd{days};
  const std::chrono::hh_mm_ss hms{ms - days};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                static_cast<int>(hms.subseconds().count()));
  return text;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string RunCsvHeader() {
  return "time_s,measured_value,left_edge,right_edge,edge_count,measured_value_um,"
         "hardware_tolerance,maximum_value,minimum_value,output_state,integration_time,time\n";
}

std::string RunCsvRow(const wire::MeasurementRecord& m, double elapsed, std::string_view time) {
  // The order must follow RunCsvHeader's titles: ten values between time_s and time, twelve
  // columns in all.
  const long long values[] = {
      m.MeasuredValue,     m.LeftEdge,     m.RightEdge,    m.EdgeCount,   m.MeasuredValueUm,
      m.HardwareTolerance, m.MaximumValue, m.MinimumValue, m.OutputState, m.ActualIntegrationTime};
  return EndOfRow(SecondsText(elapsed), values, time);
}

std::string RunJson(long frame, std::string_view time, double elapsed, const ShownFrame& shown) {
  const gui::ReadoutDisplays& d = shown.displays;
  JsonObject o;
  o.Number("frame", frame).Text("time", time).Real("elapsed_s", elapsed, 3);
  o.Number("measured_value_pixel", d.measuredValue)
      .Real("measured_value_mm", d.measuredMm, DecimalsOr3(shown.decimals.measured))
      .Number("left_edge_pixel", d.leftEdge)
      .Number("right_edge_pixel", d.rightEdge);
  const int tolerance = DecimalsOr3(shown.decimals.tolerances);
  if (shown.tolerancesMm) {
    o.Real("upper_tol_mm", shown.tolerancesMm->first, tolerance)
        .Real("lower_tol_mm", shown.tolerancesMm->second, tolerance);
  } else {
    // Both keys stay, as null, whereas power and integration time are left out when they have no
    // value.
    o.Null("upper_tol_mm").Null("lower_tol_mm");
  }
  o.Real("analog_value", d.analog1, d.analogDecimals)
      .Real("maximum", d.analog2, d.analogDecimals)
      .Real("minimum", d.analog3, d.analogDecimals)
      .Bool("out0", d.out0)
      .Bool("out1", d.out1);
  if (d.power) o.Number("power", *d.power);
  if (d.integrationTimeMs) {
    o.Real("integration_time_ms", *d.integrationTimeMs, kIntegrationTimeDecimals);
  }
  return o.Str();
}

std::string VideoCsvHeader(std::size_t samples) {
  std::string header = "line,time_s";
  for (std::size_t i = 0; i < samples; ++i) header += ",s" + std::to_string(i);
  return header + ",time\n";
}

std::string VideoCsvRow(long line, double elapsed, std::string_view time,
                        std::span<const std::uint16_t> samples) {
  return EndOfRow(std::to_string(line) + ',' + SecondsText(elapsed), samples, time);
}

std::string VideoJson(long line, std::string_view time, double elapsed,
                      std::span<const std::uint16_t> samples) {
  std::string list = "[";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i != 0) list += ", ";
    list += std::to_string(samples[i]);
  }
  list += ']';
  return JsonObject()
      .Number("line", line)
      .Text("time", time)
      .Real("elapsed_s", elapsed, 3)
      .Raw("samples", list)
      .Str();
}

std::string RecordingJsonLines(std::string_view csv, std::chrono::system_clock::time_point start,
                               std::span<const double> sampleSeconds, std::string& why) {
  constexpr std::string_view kTable = "\r\n\r\nsample,time,elapsed_s,";
  const std::size_t table = csv.find(kTable);
  if (table == std::string_view::npos) {
    why = "the recording's table is not there";
    return {};
  }
  std::vector<std::string_view> lines;
  // Adding 4 steps over the two line ends before "sample", so the title line comes first. The loop
  // stops at csv.size(), so a final line end adds no empty row.
  for (std::size_t at = table + 4; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    lines.push_back(csv.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? csv.size() : end + 2;
  }
  const std::vector<std::string> titles = CsvCells(lines.front());
  constexpr std::size_t kOwnColumns = 3;  // sample, time, elapsed_s
  // Rows and times are paired by position, so differing counts are refused; the minus one leaves
  // out the title line. A title line alone with no times returns an empty string but leaves `why`
  // untouched.
  if (lines.size() - 1 != sampleSeconds.size()) {
    why = std::to_string(lines.size() - 1) + " rows for " + std::to_string(sampleSeconds.size()) +
          " measured times";
    return {};
  }
  const FrameClock clock{start, 0.0};
  std::string out;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string> cells = CsvCells(lines[n]);
    if (cells.size() != titles.size()) {
      why = "row " + std::to_string(n) + " has " + std::to_string(cells.size()) + " cells for " +
            std::to_string(titles.size()) + " columns";
      // Rows already converted are dropped as well, so the caller gets all of them or none.
      return {};
    }
    const double seconds = sampleSeconds[n - 1];
    JsonObject o;
    o.Number("sample", static_cast<long long>(n))
        .Text("time", IsoUtc(clock.WallAt(seconds)))
        .Real("elapsed_s", seconds, 3);
    // The first three cells are replaced by the fields written above from the measured times. The
    // others take the title at the same index, which the cell count check makes valid.
    for (std::size_t k = kOwnColumns; k < cells.size(); ++k) {
      if (IsJsonNumber(cells[k])) {
        o.Raw(titles[k], cells[k]);
      } else {
        o.Text(titles[k], cells[k]);
      }
    }
    out += o.Str();
    out += '\n';
  }
  return out;
}

}  // namespace kvor::cli
