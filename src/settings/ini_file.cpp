#include "settings/ini_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "settings/disk_write.h"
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

bool WriteIniFile(const fs::path& target, const IniDocument& doc, std::error_code& error) {
  const fs::path tmp = IniTempPath(target);
  // A failed write removes its own half-done temporary; the old target is untouched until the
  // rename, which either replaces it whole or not at all.
  error = WriteFileToDisk(tmp, FormatIni(doc));
  if (error) return false;
  fs::rename(tmp, target, error);
  if (!error) return true;
  std::error_code ignored;
  fs::remove(tmp, ignored);
  return false;
}

bool WriteIniFile(const fs::path& target, const IniDocument& doc) {
  std::error_code ignored;
  return WriteIniFile(target, doc, ignored);
}

}  // namespace kvor::settings
