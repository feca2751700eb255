#include "settings/safe_file.h"

#include "settings/disk_write.h"

namespace kvor::settings {

namespace fs = std::filesystem;

namespace {

// As many links in a row as Linux itself follows.
constexpr int kMostLinks = 40;

}  // namespace

fs::path FollowLinks(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::path at = path;
  for (int links = 0;; ++links) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (st.type() != fs::file_type::symlink) return at;
    if (links == kMostLinks) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return at;
    }
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) {
      error = ec;
      return at;
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

std::error_code WriteFileSafely(const fs::path& target, std::string_view bytes) {
  std::error_code error;
  const fs::path file = FollowLinks(target, error);
  if (error) return error;
  if (!file.has_filename()) return FileFault::Folder;  // "folder/" names the folder itself
  return ReplaceInFolder(file.parent_path(), file.filename(), bytes);
}

bool FileRead::NotFound() const {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

FileRead ReadFileSafely(const fs::path& file, std::uintmax_t limit) {
  FileRead read;
  read.error = ReadRegularFile(file, limit, read.bytes);
  return read;
}

std::string SizeText(std::uintmax_t bytes) {
  constexpr std::uintmax_t kKilo = 1024;
  if (bytes >= kKilo * kKilo && bytes % (kKilo * kKilo) == 0) {
    return std::to_string(bytes / (kKilo * kKilo)) + " MB";
  }
  if (bytes >= kKilo && bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace kvor::settings
