// Settings-style files on disk: read whole, written whole through a temporary file.
#pragma once

#include <filesystem>
#include <system_error>

#include "settings/ini_document.h"

namespace kvor::settings {

enum class IniReadStatus {
  kOk,
  kNotFound,    // no file at the path: the normal first start
  kUnreadable,  // something is there but cannot be read as a file (or its status is unknown)
};

struct IniReadResult {
  IniReadStatus status = IniReadStatus::kNotFound;
  IniDocument doc;  // empty unless status is kOk
};

IniReadResult ReadIniFile(const std::filesystem::path& path);

// The temporary file that WriteIniFile fills before it takes the target's place: the target's
// name with ".tmp" appended, in the same folder, so the final rename never crosses file systems.
std::filesystem::path IniTempPath(const std::filesystem::path& target);

// Writes the document to the temporary file, forces it to the disk and closes it, then renames it
// over the target. Returns false if any step fails, with the operating system's reason in
// `error`; the old target is then untouched and no temporary file is left.
bool WriteIniFile(const std::filesystem::path& target, const IniDocument& doc,
                  std::error_code& error);
bool WriteIniFile(const std::filesystem::path& target, const IniDocument& doc);

}  // namespace kvor::settings
