// A tiny file system of its own (tmpfs) mounted on a fresh temporary folder, for the file faults
// a test cannot make with permissions alone when it runs as root: a full disk and a read-only
// medium. Mounting needs the right to mount; where that is missing, Mounted() is false and Why()
// says why, so the test can skip itself. Unmounted (and removed) when the owner goes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace kvor::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes = 64 * 1024);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }

  // Fills every free byte with a file of its own; true when the disk is then full.
  bool Fill();
  // Remounts the disk read-only: every write fails, for root too. True when done.
  bool MakeReadOnly();

 private:
  TempDir dir_{"disk"};
  std::string options_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace kvor::test
