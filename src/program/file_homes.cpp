#include "program/file_homes.h"

#include <cstdlib>

#include "settings/disk_write.h"

namespace kvor::program {

namespace {

constexpr const char* kConfigFolderName = "kvor-mz";

std::filesystem::path EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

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
  return {EnvironmentPath("HOME"), EnvironmentPath("XDG_CONFIG_HOME"),
          EnvironmentPath("XDG_DOCUMENTS_DIR")};
}

bool FolderWritable(const std::filesystem::path& folder) {
  // A probe made exclusively under a name of its own: never a file that stood there already, nor
  // one a link planted there leads to.
  return settings::FolderTakesNewFiles(folder);
}

}  // namespace kvor::program
