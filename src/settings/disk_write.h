// The operating system's side of every file the program keeps: a new file made beside the target
// (never through a link), forced to the disk and renamed over it; a regular file read up to a
// limit, without ever opening a device or waiting on a pipe; bytes appended to a regular file of
// a known size. Each failure comes back with the system's reason, or with a FileFault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/file_fault.h"

namespace kvor::settings {

// Puts `bytes` in the place of the entry `name` of `folder`: a new file with a name of its own is
// made there exclusively (an entry of that name, a link included, makes it try another name),
// written whole, forced to the disk and renamed over `name`; the rename is then forced to the
// disk too. A regular file at `name` keeps its permissions (and its owner, where the system
// allows); nothing at all is fine; anything else there (a folder, a device, a pipe, a link) is
// refused with its FileFault and left alone. On any failure the new file is removed and
// whatever stood at `name` is untouched.
std::error_code ReplaceInFolder(const std::filesystem::path& folder,
                                const std::filesystem::path& name, std::string_view bytes);

// Reads the file whole into `bytes`. Only a regular file is opened; a folder, a device or a pipe
// is refused with its FileFault before anything is opened, and a file above `limit` bytes with
// FileFault::TooLarge (also one that grows past it while it is read).
std::error_code ReadRegularFile(const std::filesystem::path& file, std::uintmax_t limit,
                                std::string& bytes);

// Appends `bytes` to `file` and closes it again. `expectedSize` is the size the file must have
// (else FileFault::Changed); 0 makes the file, and anything standing at the name already is
// refused, a file with FileFault::Changed. A link is not followed (the system's "too many levels
// of links"), and anything but a regular file is refused. Should the write fail part-way, the
// file is cut back to `expectedSize`. `size` is the file's size afterwards.
std::error_code AppendToRegularFile(const std::filesystem::path& file, std::string_view bytes,
                                    std::uintmax_t expectedSize, std::uintmax_t& size);

// Whether a new file can be made in `folder`: one is made exclusively under a name of its own
// and removed again.
bool FolderTakesNewFiles(const std::filesystem::path& folder);

}  // namespace kvor::settings
