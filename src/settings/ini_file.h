// Settings-style files on disk: read whole, written whole through a temporary file.
#pragma once

#include <filesystem>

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

// Writes the document to the temporary file, flushes and closes it, then renames it over the
// target. Returns false if any step fails; the old target is then untouched and the temporary
// file removed.
bool WriteIniFile(const std::filesystem::path& target, const IniDocument& doc);

}  // namespace kvor::settings
