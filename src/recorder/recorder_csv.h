// A recorder file as CSV for spreadsheets: UTF-8, the header lines as named fields (one
// "name,value" line each, the start as an ISO 8601 date and time), an empty line, then the table:
// the sample number, its time (ISO 8601) and seconds since the start, and the file's own columns.
// The recorder file itself is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace kvor::recorder {

struct CsvResult {
  bool ok = false;
  std::string csv;
  std::string error;  // why not, one line, when !ok
};

// Converts the bytes of a recorder file. A sample's time is the start plus its number times the
// interval, as the recorder requests them; with an interval of 0 (the sensor's external trigger
// chose the moments) the time columns stay empty. A file cut off inside a row converts up to its
// last complete row; anything that is not a recorder file is refused.
CsvResult RecorderFileToCsv(std::string_view file);

}  // namespace kvor::recorder
