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
constexpr const char* kPortsFolderName = "ports";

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

std::filesystem::path UserPortsDir(const UserFolders& user) {
#ifdef _WIN32  // platform: serial ports are the system's own names there, no links
  (void)user;
  return {};
#else
  std::filesystem::path base;
  if (user.runtime.is_absolute()) {
    base = user.runtime;
  } else if (user.dataHome.is_absolute()) {
    base = user.dataHome;
  } else if (user.home.is_absolute()) {
    base = user.home / ".local" / "share";
  } else {
    return {};
  }
  return base / kConfigFolderName / kPortsFolderName;
#endif
}

FileHomes ChooseFileHomes(const std::filesystem::path& programDir, bool programDirWritable,
                          const UserFolders& user) {
  const std::filesystem::path besideProgram = programDir / kPortsFolderName;
  if (programDirWritable) return {programDir, programDir, {besideProgram}};
  const bool home = user.home.is_absolute();
  FileHomes homes{programDir, programDir, {besideProgram}};
  if (const std::filesystem::path own = UserPortsDir(user); !own.empty()) {
    homes.portLinkDirs.push_back(own);
  }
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
  return {KnownFolder(FOLDERID_Profile),
          KnownFolder(FOLDERID_RoamingAppData),
          KnownFolder(FOLDERID_Documents),
          {},
          {}};
#else
  return {EnvironmentPath("HOME"), EnvironmentPath("XDG_CONFIG_HOME"),
          EnvironmentPath("XDG_DOCUMENTS_DIR"), EnvironmentPath("XDG_RUNTIME_DIR"),
          EnvironmentPath("XDG_DATA_HOME")};
#endif
}

bool FolderWritable(const std::filesystem::path& folder) {
  // A probe made exclusively under a name of its own: never a file that stood there already, nor
  // one a link planted there leads to.
  return settings::FolderTakesNewFiles(folder);
}

}  // namespace kvor::program
