// A recorder file as CSV for spreadsheets: UTF-8, the header lines as named fields (one
// "name,value" line each, the start as an ISO 8601 date and time), an empty line, then the table:
// the sample number, its time (ISO 8601) and seconds since the start, and the file's own columns.
// The recorder file itself is left as it is.
//
// Cells are the file's text as it stands, except that a text cell beginning with '=', '+', '-',
// '@', a TAB or a CR gets a leading apostrophe, so that a spreadsheet shows it as text instead of
// running it as a formula; numbers, negative ones included, stay numbers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kvor::recorder {

struct CsvResult {
  bool ok = false;
  std::string csv;
  std::string error;  // why not, one line, when !ok
};

// Converts the bytes of a recorder file. The file holds no times of its own, so a sample's time
// is its nominal time, the start plus its number times the interval, as the recorder requests
// them; the columns say so: `nominal_time` and `nominal_elapsed_s`. Times are shown to the
// microsecond. With an interval of 0 (the sensor's external trigger chose the moments) the time
// columns stay empty; so they do, with a `note` line in the header saying why, for an interval
// below a microsecond or one that takes the samples past the year 9999. A file cut off inside a
// row converts up to its last complete row; anything that is not a recorder file is refused.
CsvResult RecorderFileToCsv(std::string_view file);

// The same for a recording whose samples' times were measured as it ran: `measuredSeconds[i]` is
// row i + 1's time in seconds since the start the header names. The columns are then `time` and
// `elapsed_s`, the measured values. There must be one time for each row; a time that is not a
// number, lies before the start or past the year 9999 refuses the conversion.
CsvResult RecorderFileToCsvWithTimes(std::string_view file,
                                     std::span<const double> measuredSeconds);

}  // namespace kvor::recorder
