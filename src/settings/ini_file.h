// Settings-style files on disk: read whole through the bounded reader, written whole through the
// safe writer (settings/safe_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "settings/ini_document.h"

namespace kvor::settings {

// The largest settings-style file read: the program's own files take a few kilobytes (ten
// history entries and a device name at most a few hundred bytes each, some thirty parameters),
// and a hand-edited one may carry comments; anything larger is no such file.
inline constexpr std::uintmax_t kIniFileLimit = 64 * 1024;

enum class IniReadStatus {
  kOk,
  kNotFound,    // no file at the path: the normal first start
  kUnreadable,  // something is there but cannot be read as a settings file (`error` says why)
};

struct IniReadResult {
  IniReadStatus status = IniReadStatus::kNotFound;
  IniDocument doc;        // empty unless status is kOk
  std::error_code error;  // why not, for kUnreadable: the system's reason or a FileFault
};

IniReadResult ReadIniFile(const std::filesystem::path& path);

// Writes the document through the safe writer: a new file beside the target, forced to the
// disk, then renamed over it (through a link, the file the link names). Returns false if any
// step fails, with the reason in `error`; the old target is then untouched and no temporary
// file is left.
bool WriteIniFile(const std::filesystem::path& target, const IniDocument& doc,
                  std::error_code& error);
bool WriteIniFile(const std::filesystem::path& target, const IniDocument& doc);

}  // namespace kvor::settings
