// Recorder files as an operator may pick them for conversion: the input is the whole file, read
// through the bounded reader and converted to CSV with nominal times, and again with a measured
// time per row. A file is converted whole or refused with a one-line reason; the CSV keeps one
// line per row, both time columns filled or both empty, no cell a spreadsheet would run as a
// formula, and a size in proportion to the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/recorder_csv.h"
#include "recorder/recorder_file.h"
#include "settings/safe_file.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {
namespace {

// The cells of one CSV line: quoted cells lose their quotes and give doubled quotes back once.
std::vector<std::string> CellsOf(std::string_view line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"' && cells.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool IsPlainNumber(std::string_view text) {
  std::size_t i = text.substr(0, 1) == "-" ? 1 : 0;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      return false;
    }
  }
  return digit;
}

// The CSV's lines, split at CR LF outside quotes.
std::vector<std::string_view> CsvLines(std::string_view csv) {
  std::vector<std::string_view> lines;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;
    if (!quoted && csv[i] == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      lines.push_back(csv.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  Require(start == csv.size(), "the CSV does not end with a line end");
  return lines;
}

// Checks a converted file; returns the number of rows.
std::size_t CheckCsv(const recorder::CsvResult& r, std::size_t fileSize, bool measured) {
  if (!r.ok) {
    Require(!r.error.empty(), "a refusal without a reason");
    Require(r.error.find('\n') == std::string::npos, "a reason of more than one line");
    Require(r.csv.empty(), "a refused file left a CSV");
    return 0;
  }
  const std::vector<std::string_view> lines = CsvLines(r.csv);
  std::size_t table = 0;
  while (table < lines.size() && !lines[table].empty()) ++table;
  Require(table + 1 < lines.size(), "no table after the header fields");
  const std::vector<std::string> titles = CellsOf(lines[table + 1]);
  Require(titles.size() >= 4 && titles[0] == "sample", "the table's titles are not there");
  Require(titles[1] == (measured ? "time" : "nominal_time") &&
              titles[2] == (measured ? "elapsed_s" : "nominal_elapsed_s"),
          "the time columns do not say what they hold");
  std::size_t rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> cells = CellsOf(lines[i]);
    for (const std::string& cell : cells) {
      const bool formulaLike =
          !cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos;
      Require(!formulaLike || IsPlainNumber(cell), "a cell a spreadsheet would run");
    }
    if (i <= table + 1) continue;
    ++rows;
    Require(cells.size() == titles.size(), "a row of another width than its titles");
    Require(cells[0] == std::to_string(rows), "rows not numbered one by one");
    Require(cells[1].empty() == cells[2].empty(), "one time column without the other");
    Require(!measured || !cells[1].empty(), "a measured row without its time");
  }
  // Each byte at most twice (UTF-8, doubled quotes), each cell its quotes and apostrophe, each
  // row its number and times.
  Require(r.csv.size() <= 5 * fileSize + 64 * rows + 1024, "the CSV out of proportion to the file");
  return rows;
}

}  // namespace
}  // namespace kvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvor;
  using namespace kvor::fuzz;
  const std::filesystem::path file = ScratchDir() / "RECORD.DAT";
  PutFile(file, {data, size});
  const settings::FileRead read = settings::ReadFileSafely(file, recorder::kRecorderFileLimit);
  Require(read.error ? size > recorder::kRecorderFileLimit : read.bytes.size() == size,
          "a plain file within the limit not read whole");
  if (read.error) return 0;

  const std::size_t rows = CheckCsv(recorder::RecorderFileToCsv(read.bytes), size, false);
  if (rows == 0) return 0;
  // Measured times a microsecond apart: within any start's last second of the year 9999.
  std::vector<double> times(rows);
  for (std::size_t i = 0; i < rows; ++i) times[i] = static_cast<double>(i) * 1e-6;
  const recorder::CsvResult measured = recorder::RecorderFileToCsvWithTimes(read.bytes, times);
  Require(measured.ok, "rows that convert with nominal times refused with measured ones");
  CheckCsv(measured, size, true);
  times.pop_back();
  Require(!recorder::RecorderFileToCsvWithTimes(read.bytes, times).ok, "a row without its time");
  return 0;
}
