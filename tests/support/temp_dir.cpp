#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kvor::test {

namespace fs = std::filesystem;

namespace {

// "Suite.Name" of the running test (parameterised names included), reduced to characters that
// are safe in a file name and short enough to leave room for the rest.
std::string TestNameForPath() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      info == nullptr ? "none" : std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  constexpr std::size_t kMaxName = 120;
  if (name.size() > kMaxName) name.resize(kMaxName);
  return name;
}

fs::path CreateUniqueDir(std::string_view label) {
  static std::atomic<unsigned> counter{0};
  const fs::path base = fs::temp_directory_path();
  const std::string stem =
      "kvor_" + std::string(label) + "_" + TestNameForPath() + "_" + std::to_string(getpid()) + "_";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path dir = base / (stem + std::to_string(++counter));
    // create_directory is false when the name exists: never reuse someone else's folder.
    if (fs::create_directory(dir)) return dir;
  }
  throw std::runtime_error("no free temporary folder name for " + stem);
}

}  // namespace

TempDir::TempDir(std::string_view label) : path_(CreateUniqueDir(label)) {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
  if (!ec) return;
  // A test may have taken write permission away from a folder inside; give it back and retry.
  // Symbolic links are not followed: what they point to is not ours.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  std::error_code walk;
  for (auto it = fs::recursive_directory_iterator(path_, walk);
       !walk && it != fs::recursive_directory_iterator(); it.increment(walk)) {
    if (it->symlink_status(ignored).type() == fs::file_type::directory) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kvor::test
