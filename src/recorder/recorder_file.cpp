#include "recorder/recorder_file.h"

#include <charconv>
#include <system_error>

#include "settings/disk_write.h"

namespace kvor::recorder {

namespace {

// The micro sign as the single byte the file's code page gives it.
constexpr char kMicro = '\xB5';
constexpr const char* kLineEnd = "\r\n";

std::string Micro(const char* before, const char* after) {
  return std::string(before) + kMicro + after;
}

std::string TitleLine(int mode) {
  switch (mode) {
    case 2:
      return "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n";
    case 3:
      return Micro("M-VAL[", "m]\tM-VALUE\tEDGES\r\n");
    default:
      return Micro("M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[", "m]\r\n");
  }
}

// The reason of a failed append in a few words, for the status line.
std::string Reason(const std::error_code& error, std::uintmax_t expectedSize) {
  if (error == std::errc::no_space_on_device) return "the disk is full";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system) {
    return "no permission to write";
  }
  if (error == std::errc::no_such_file_or_directory) {
    return expectedSize > 0 ? "the file is gone" : "the folder is gone";
  }
  // O_NOFOLLOW's answer: a link stands where the recording goes, and it is not written through.
  if (error == std::errc::too_many_symbolic_link_levels) return "a link stands in its place";
  return error.message();
}

}  // namespace

namespace {

template <typename Real>
std::string ShortestFixed(Real value) {
  char text[128];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  std::string out = ec == std::errc() ? std::string(text, end) : std::to_string(value);
  if (out.find('.') == std::string::npos && out.find_first_of("ni") == std::string::npos) {
    out += ".0";
  }
  return out;
}

}  // namespace

std::string RealText(double value) {
  return ShortestFixed(value);
}

std::string RealText(float value) {
  return ShortestFixed(value);
}

HeaderPieces HeaderText(const HeaderValues& v) {
  HeaderPieces h;
  h.pieces[0] = "Date:\t" + v.date + kLineEnd;
  h.pieces[1] = "Time:\t" + v.time + kLineEnd;
  h.pieces[2] = "Time-Increment[s]:\t" + RealText(v.interval) + kLineEnd;
  h.pieces[3] = "Number of Samples:\t" + std::to_string(v.samples) + kLineEnd;
  h.pieces[4] = Micro("Offset-Value [", "m]:\t") + std::to_string(v.offsetUm) + kLineEnd;
  h.pieces[5] = (v.rangeInsteadOfSlope ? Micro("Range-Value [", "m]:\t")
                                       : Micro("Slope-Value [", "m/pixel]:\t")) +
                RealText(v.slopeOrRange) + kLineEnd;
  h.pieces[6] = TitleLine(v.mode);
  return h;
}

std::string RowText(const wire::MeasurementRecord& r) {
  return std::to_string(r.MeasuredValue) + '\t' + std::to_string(r.LeftEdge) + '\t' +
         std::to_string(r.RightEdge) + '\t' + std::to_string(r.EdgeCount) + '\t' +
         std::to_string(r.MeasuredValueUm) + kLineEnd;
}

AppendResult AppendToFile(const std::filesystem::path& file, const std::string& bytes,
                          std::uintmax_t expectedSize) {
  AppendResult result;
  const std::error_code error =
      settings::AppendToRegularFile(file, bytes, expectedSize, result.size);
  result.ok = !error;
  if (error) result.reason = Reason(error, expectedSize);
  return result;
}

settings::FileRead ReadRecorderFile(const std::filesystem::path& file) {
  return settings::ReadFileSafely(file, kRecorderFileLimit);
}

}  // namespace kvor::recorder
