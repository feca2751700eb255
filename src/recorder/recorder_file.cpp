#include "recorder/recorder_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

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

std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
      return "the disk is full";
    case EACCES:
    case EPERM:
    case EROFS:
      return "no permission to write";
    case ENOENT:
      return "the folder is gone";
    default:
      return std::generic_category().message(error);
  }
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
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  const std::uintmax_t before = exists ? std::filesystem::file_size(file, ec) : 0;
  if ((expectedSize > 0 && !exists) || ec || before != expectedSize) {
    result.size = before;
    result.reason = exists ? "the file was changed" : "the file is gone";
    return result;
  }
  errno = 0;
  std::FILE* f = std::fopen(file.string().c_str(), "ab");
  if (f == nullptr) {
    result.reason = Reason(errno != 0 ? errno : EIO);
    return result;
  }
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  int error = written == bytes.size() ? 0 : (errno != 0 ? errno : ENOSPC);
  if (std::fflush(f) != 0 && error == 0) error = errno != 0 ? errno : ENOSPC;
  if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : ENOSPC;
  if (error != 0) {
    // Never leave half a row: back to the last complete one.
    std::filesystem::resize_file(file, before, ec);
    result.size = before;
    result.reason = Reason(error);
    return result;
  }
  result.ok = true;
  result.size = before + bytes.size();
  return result;
}

}  // namespace kvor::recorder
