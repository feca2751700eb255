// PLATFORM FILE: the user's folders come from the environment (the XDG rules) on Linux and from
// the shell's known folders on Windows.
#include "program/file_homes.h"

#ifdef _WIN32
#include <shlobj.h>
#endif

#include <cstdlib>

#include "settings/disk_write.h"

namespace kvor::program {

namespace {

constexpr const char* kConfigFolderName = "kvor-mz";

#ifdef _WIN32
// A folder of the user's as the shell names it (wide characters: a user name need not be ASCII);
// empty when it has none.
std::filesystem::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr) {
    folder = std::filesystem::path(path);
  }
  CoTaskMemFree(path);
  return folder;
}
#else
std::filesystem::path EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}
#endif

}  // namespace

FileHomes ChooseFileHomes(const std::filesystem::path& programDir, bool programDirWritable,
                          const UserFolders& user) {
  if (programDirWritable) return {programDir, programDir};
  const bool home = user.home.is_absolute();
  FileHomes homes{programDir, programDir};
  if (user.configHome.is_absolute()) {
    homes.settingsDir = user.configHome / kConfigFolderName;
  } else if (home) {
    homes.settingsDir = user.home / ".config" / kConfigFolderName;
  }
  if (user.documents.is_absolute()) {
    homes.documentsDir = user.documents;
  } else if (home) {
    homes.documentsDir = user.home / "Documents";
  }
  return homes;
}

UserFolders UserFoldersFromEnvironment() {
#ifdef _WIN32
  // %USERPROFILE%, %APPDATA% (the roaming application data) and the Documents folder.
  return {KnownFolder(FOLDERID_Profile), KnownFolder(FOLDERID_RoamingAppData),
          KnownFolder(FOLDERID_Documents)};
#else
  return {EnvironmentPath("HOME"), EnvironmentPath("XDG_CONFIG_HOME"),
          EnvironmentPath("XDG_DOCUMENTS_DIR")};
#endif
}

bool FolderWritable(const std::filesystem::path& folder) {
  // A probe made exclusively under a name of its own: never a file that stood there already, nor
  // one a link planted there leads to.
  return settings::FolderTakesNewFiles(folder);
}

}  // namespace kvor::program
