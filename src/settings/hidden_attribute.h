// Marks a file hidden in the folder listing, where the platform has such a mark.
#pragma once

#include <filesystem>

namespace kvor::settings {

// Windows: adds the hidden attribute and keeps read-only, system and archive as they are.
// Elsewhere there is no such attribute and nothing happens. Failures are ignored: a visible
// settings file is harmless.
void SetHiddenAttribute(const std::filesystem::path& path);

}  // namespace kvor::settings
