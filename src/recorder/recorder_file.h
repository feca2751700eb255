// The recorder file ("RECORD.DAT" by default): a short header that says when and how the series
// was taken and the scale from pixels to micrometres, a line of column titles, and one row of five
// signed integers per sample. Single-byte text with TAB separators and CR LF line ends; the micro
// sign is the one byte 0xB5. Every piece is appended and the file closed at once, so a recording
// that is cut off leaves a valid file up to its last complete row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/safe_file.h"
#include "wire/measurement.h"

namespace kvor::recorder {

inline constexpr const char* kRecordFileName = "RECORD.DAT";

// The largest recorder file read (to convert it): 32000 rows of five 32-bit values at their
// longest ("-2147483648", TABs, CR LF: 61 bytes a row, 1 952 000 bytes) and the header, with
// room to spare.
inline constexpr std::uintmax_t kLongestRowBytes = 5 * 11 + 4 + 2;
inline constexpr std::uintmax_t kRecorderFileLimit = 2 * 1024 * 1024;
static_assert(32000 * kLongestRowBytes + 4096 <= kRecorderFileLimit);

// A recorder file read whole, through the bounded reader: a plain file of at most
// kRecorderFileLimit bytes (FileFault::TooLarge beyond).
settings::FileRead ReadRecorderFile(const std::filesystem::path& file);

// What the header says, chosen by the caller from the recorder's fields and the sensor.
struct HeaderValues {
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS
  double interval = 0.0;
  int samples = 0;
  std::int32_t offsetUm = 0;
  bool rangeInsteadOfSlope = false;  // layout B: the calibration range, not a slope
  float slopeOrRange = 0.0F;         // micrometres per pixel, or the range span in micrometres
  int mode = 0;                      // the RS-232 mode, which chooses the column titles
};

// The header pieces in file order: date line, time line, interval, samples, offset, slope or
// range, column titles, each with its line end.
struct HeaderPieces {
  std::string pieces[7];
};
HeaderPieces HeaderText(const HeaderValues& values);

// One data row: measured value, left edge, right edge, edge count, measured value in micrometres.
std::string RowText(const wire::MeasurementRecord& record);

// A real number as the file writes it: the shortest text that reads back as the same number,
// always with a decimal point (0.5, 1.0, 0.01, 50000.0).
std::string RealText(double value);
// A single-precision value, with the digits of its own precision (1.0214844, not 1.021484375).
std::string RealText(float value);

// Appends bytes to a file and closes it again, so that a recording cut off at any moment (the
// program killed, the machine off) leaves every row appended so far whole. Should the write fail
// part-way (the disk is full), the file is cut back to its size before, so it never ends in half
// a row. `expectedSize` is the size the file must have before the append (what the recorder
// wrote so far); a file that is gone or has another size was taken away or changed under the
// recorder and is not appended to. A link in the file's place is not written through, and
// anything but a plain file (a pipe, a device) is refused.
struct AppendResult {
  bool ok = false;
  std::uintmax_t size = 0;  // the file's size afterwards
  std::string reason;       // why not, in a few words, when !ok
};
AppendResult AppendToFile(const std::filesystem::path& file, const std::string& bytes,
                          std::uintmax_t expectedSize);

}  // namespace kvor::recorder
