// PLATFORM FILE: calls the operating system directly (as does disk_write.cpp).
#include "settings/hidden_attribute.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kvor::settings {

#ifdef _WIN32

void SetHiddenAttribute(const std::filesystem::path& path) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return;
  // NORMAL is only valid on its own, so it must go once HIDDEN joins; the other bits stay.
  SetFileAttributesW(path.c_str(), (attrs & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | FILE_ATTRIBUTE_HIDDEN);
}

#else

// No hidden attribute here: a leading dot would change the file's fixed name, so leave it be.
void SetHiddenAttribute(const std::filesystem::path&) {}

#endif

}  // namespace kvor::settings
