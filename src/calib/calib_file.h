// Calibration files, as the factory prepares them: a linearisation table of up to 2048 values
// and, for sensors from sub-version 318 on, a header with six values of the information block.
//
// Two forms, told apart by the connected sensor's sub-version:
//  - below 318, a bare list of 2048 decimal integers v, each stored as (v + 32767) mod 65536, so
//    -32767..32768 map onto the words one to one and any other value wraps onto them. An item
//    beyond 64 bits or longer than 24 characters is taken for no number. Anything after the
//    2048th value is not read.
//  - from 318 on, "[HEADER]", six lines of a name and a decimal integer (information words 0 and
//    1, the range span and start in micrometres, information words 2 and 3), "[XFLASH]", then
//    1024 values when information word 3 is 1024, else 2048. Values are the table's words as they
//    stand, 0..65535; header words 0..65535, span and start signed 32-bit. Anything after the
//    last value is not read.
//
// Items are separated by white space only (blank, tab, line ends): a comma or semicolon makes an
// item that is no number, and the file is rejected rather than read in a way nobody meant. A
// UTF-8 byte-order mark before the first item is skipped. A file is read item by item: a binary
// file is turned away at its first item that does not fit. Only a plain file of at most
// kCalibFileLimit bytes is read at all; a folder, a device or a pipe is refused before it is
// opened. A rejected file gives nothing: its header values are not kept either.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <system_error>

#include "calib/calib_info.h"
#include "wire/sensor_profile.h"

namespace kvor::calib {

inline constexpr std::size_t kTableWords = 2048;
inline constexpr std::size_t kShortTableWords = 1024;
// The largest calibration file read: 2048 values of at most 24 characters and a separator each
// (some 51 KB) and the header, with room for generous spacing.
inline constexpr std::uintmax_t kCalibFileLimit = 256 * 1024;
using CalibTable = std::array<std::uint16_t, kTableWords>;

enum class CalibFileForm : std::uint8_t {
  BareList,  // below sub-version 318
  Sections,  // [HEADER] and [XFLASH], from sub-version 318 on
};
// The form for the calibration a sensor keeps (its profile's): sectioned for a sensor that keeps
// its measuring range in the information block.
CalibFileForm FormFor(wire::CalibForm calib);

// The six header values of the sectioned form, in file order.
struct CalibHeader {
  std::uint16_t info0 = 0;
  std::uint16_t info1 = 0;
  std::int32_t spanUm = 0;
  std::int32_t startUm = 0;
  std::uint16_t info2 = 0;
  std::uint16_t info3 = 0;  // the number of table values: 1024, anything else means 2048
};
inline constexpr int kHeaderValues = 6;

// Why a file was turned away.
enum class CalibFileFault : std::uint8_t {
  None,
  CannotOpen,       // no plain file that can be read (`readError` says why)
  TooLarge,         // larger than kCalibFileLimit
  NoHeaderSection,  // the first item does not begin with "[HEADER]"
  BadHeaderValue,   // header value `at` missing, no decimal integer, or too large for its word
  NoTableSection,   // the item after the header does not begin with "[XFLASH]"
  BadTableValue,    // table value `at` no decimal integer, or (sectioned form) not a 16-bit word
  TooFewValues,     // the file ends after `at` - 1 of `count` values
};

struct CalibFile {
  CalibFileFault fault = CalibFileFault::None;
  std::size_t at = 0;  // for a fault: the header line or table value (from 1) it is about
  CalibHeader header;  // the sectioned form's header
  CalibTable table{};  // the first `count` words are the file's
  std::size_t count = 0;
  std::error_code readError;  // for CannotOpen: the system's reason or the file's fault

  bool Accepted() const { return fault == CalibFileFault::None; }
};

CalibFile ReadCalibFile(std::istream& in, CalibFileForm form);
CalibFile ReadCalibFile(const std::filesystem::path& path, CalibFileForm form);

// Why a file was rejected, in one line for the status line; empty for an accepted file.
std::string RejectionText(const CalibFile& file);

// The header values into their words of the information block; the other words stay.
void PutHeader(const CalibHeader& header, InfoBlock& info);

}  // namespace kvor::calib
