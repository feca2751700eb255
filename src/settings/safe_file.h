// The one writer and the one reader behind every file the program keeps: the settings file,
// parameter files, exports, the tool's output files, and (reading) recorder and calibration
// files. Written files replace their old content whole or not at all and are never written
// through a link planted beside them; read files are plain files of a bounded size only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/file_fault.h"

namespace kvor::settings {

// The file `path` names once every link is followed (a link's target, relative to the link's
// folder, and so on): `path` itself when it is no link. After too many links in a row, the
// system's "too many levels of links".
std::filesystem::path FollowLinks(const std::filesystem::path& path, std::error_code& error);

// Makes `bytes` the whole content of `target` (see ReplaceInFolder): a new file beside it, made
// exclusively, forced to the disk, renamed over it. When `target` is a link, the file it leads
// to is replaced in the same way, so the link stays and the file it names is the one updated.
// A target that is a folder, a device or a pipe is refused with its FileFault. Returns the
// system's reason or a FileFault; the old file is then as it was.
std::error_code WriteFileSafely(const std::filesystem::path& target, std::string_view bytes);

struct FileRead {
  std::string bytes;      // the whole file, when there is no error
  std::error_code error;  // the system's reason or a FileFault
  // Nothing at the path (or a folder of the path is missing): for most files the normal case.
  bool NotFound() const;
};

// Reads a plain file of at most `limit` bytes (links are followed); anything else is refused
// before it is opened, a larger file with FileFault::TooLarge.
FileRead ReadFileSafely(const std::filesystem::path& file, std::uintmax_t limit);

// A size limit as people read it: "64 KB", "2 MB", "512 bytes".
std::string SizeText(std::uintmax_t bytes);

}  // namespace kvor::settings
