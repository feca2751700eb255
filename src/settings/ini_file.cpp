#include "settings/ini_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "settings/ini_reader.h"
#include "settings/ini_writer.h"

namespace kvor::settings {

namespace fs = std::filesystem;

IniReadResult ReadIniFile(const fs::path& path) {
  IniReadResult result;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    result.status = IniReadStatus::kNotFound;
    return result;
  }
  // A folder opens as a stream on some systems; only a regular file is a settings file.
  if (ec || st.type() != fs::file_type::regular) {
    result.status = IniReadStatus::kUnreadable;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.status = IniReadStatus::kUnreadable;
    return result;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    result.status = IniReadStatus::kUnreadable;
    return result;
  }
  result.status = IniReadStatus::kOk;
  result.doc = ParseIni(text);
  return result;
}

fs::path IniTempPath(const fs::path& target) {
  fs::path tmp = target;
  tmp += ".tmp";
  return tmp;
}

bool WriteIniFile(const fs::path& target, const IniDocument& doc) {
  const std::string text = FormatIni(doc);
  const fs::path tmp = IniTempPath(target);
  std::error_code ec;

  bool written = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      written = out.good();
      out.close();
      written = written && !out.fail();
    }
  }
  if (written) {
    fs::rename(tmp, target, ec);
    if (!ec) return true;
  }
  // Whatever failed, the old target is still whole; only our half-done temporary goes.
  fs::remove(tmp, ec);
  return false;
}

}  // namespace kvor::settings
