#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace kvor::test {

SmallDisk::SmallDisk(std::size_t bytes) : options_("size=" + std::to_string(bytes)) {
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) == 0) {
    mounted_ = true;
  } else {
    why_ = "cannot mount a small tmpfs here (" + std::string(std::strerror(errno)) +
           "): needs the right to mount";
  }
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  // Lazily, should a file still be open: the folder must not keep the mount.
  if (::umount2(dir_.path().c_str(), 0) != 0) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallDisk::Fill() {
  if (!mounted_) return false;
  const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::array<char, 512> block{};
  int error = 0;
  while (error == 0) {
    if (::write(fd, block.data(), block.size()) < 0) error = errno;
  }
  // Whatever fitted of the last block took the rest, down to the last byte.
  while (::write(fd, block.data(), 1) == 1) {
  }
  ::close(fd);
  return error == ENOSPC;
}

bool SmallDisk::MakeReadOnly() {
  return mounted_ && ::mount("tmpfs", dir_.path().c_str(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options_.c_str()) == 0;
}

}  // namespace kvor::test
