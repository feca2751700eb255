// Writing a whole file so that it is on the disk, not only in the system's cache, when the write
// reports success.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace kvor::settings {

// Creates `file` (or empties it), writes `bytes`, has the system put them on the disk and closes
// it. Returns the operating system's error of the first step that failed, or no error. A file
// that was opened but could not be written completely is removed again, so a failure never
// leaves a partly written file behind.
std::error_code WriteFileToDisk(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kvor::settings
