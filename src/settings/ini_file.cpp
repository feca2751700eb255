#include "settings/ini_file.h"

#include <string>

#include "settings/ini_reader.h"
#include "settings/ini_writer.h"
#include "settings/safe_file.h"

namespace kvor::settings {

namespace fs = std::filesystem;

IniReadResult ReadIniFile(const fs::path& path) {
  IniReadResult result;
  const FileRead read = ReadFileSafely(path, kIniFileLimit);
  if (read.NotFound()) {
    result.status = IniReadStatus::kNotFound;
    return result;
  }
  if (read.error) {
    result.status = IniReadStatus::kUnreadable;
    result.error = read.error;
    return result;
  }
  result.status = IniReadStatus::kOk;
  result.doc = ParseIni(read.bytes);
  return result;
}

bool WriteIniFile(const fs::path& target, const IniDocument& doc, std::error_code& error) {
  error = WriteFileSafely(target, FormatIni(doc));
  return !error;
}

bool WriteIniFile(const fs::path& target, const IniDocument& doc) {
  std::error_code ignored;
  return WriteIniFile(target, doc, ignored);
}

}  // namespace kvor::settings
