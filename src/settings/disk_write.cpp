// PLATFORM FILE: writes through the operating system's own calls, so that every failure (a full
// disk, a write-protected medium) comes back with the system's reason, and the data can be
// forced to the disk before the file takes the place of an old one.
#include "settings/disk_write.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kvor::settings {

namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

#ifdef _WIN32

std::error_code WriteFileToDisk(const std::filesystem::path& file, std::string_view bytes) {
  std::FILE* f = _wfopen(file.c_str(), L"wb");
  if (f == nullptr) return LastError();
  std::error_code error;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0 ||
      _commit(_fileno(f)) != 0) {
    error = LastError();
  }
  if (std::fclose(f) != 0 && !error) error = LastError();
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return error;
}

#else

std::error_code WriteFileToDisk(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  std::error_code error;
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && !error) {
    const ssize_t n = ::write(fd, next, left);
    if (n > 0) {
      next += n;
      left -= static_cast<std::size_t>(n);
    } else if (n == 0) {
      error = std::make_error_code(std::errc::io_error);  // no progress: do not spin
    } else if (errno != EINTR) {
      error = LastError();
    }
  }
  // Some file systems report a full disk only when the data is forced out.
  if (!error && ::fsync(fd) != 0) error = LastError();
  if (::close(fd) != 0 && !error) error = LastError();
  if (error) ::unlink(file.c_str());
  return error;
}

#endif

}  // namespace kvor::settings
