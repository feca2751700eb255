// A fresh, empty folder under the system's temporary directory, removed with its contents when
// the owner goes. The name carries the running test's name, the process id and a counter, and
// the folder is created only if nothing of that name exists yet, so tests run in parallel (by
// ctest, or from several build trees at once) never share or delete each other's folders.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kvor::test {

class TempDir {
 public:
  // `label` goes into the folder's name, to tell a left-over folder's origin.
  explicit TempDir(std::string_view label = "tmp");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The names in a folder, sorted: what a write left there, temporary files included.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// The whole file, byte for byte; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kvor::test
