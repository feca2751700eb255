// PLATFORM FILE: the operating system's own calls, so that every failure (a full disk, a
// write-protected medium, a link planted beside a file) comes back with the system's reason, data
// can be forced to the disk before a file takes the place of an old one, and nothing that is not
// a plain file is ever opened by name.
#include "settings/disk_write.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvor::settings {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

// Tries of a new name before giving up: only someone filling the folder with our pattern of
// names on purpose makes a try fail.
constexpr int kNameTries = 64;
// A name far below any file system's limit, however long the target's own name is.
constexpr std::size_t kNameStemMax = 160;

// ".<name>.<eight letters or digits>.tmp", beside the target: hidden where a leading dot hides,
// recognisable as the program's should one be left by a crash, and never the same twice.
std::string TemporaryName(const fs::path& name) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string stem = name.filename().string().substr(0, kNameStemMax);
  std::string out = "." + stem + ".";
  for (int i = 0; i < 8; ++i) out += kLetters[pick(random)];
  return out + ".tmp";
}

// Calls `write(data, count)` (the system's own: the bytes taken, or -1 and errno) until every
// byte is out. An interrupted call is made again; a call that takes nothing is an error, so a
// device that never takes anything cannot make this spin.
template <typename Write>
std::error_code WriteWhole(std::string_view bytes, Write write) {
  constexpr std::size_t kLargestCall = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const auto n =
        static_cast<long long>(write(bytes.data(), std::min(bytes.size(), kLargestCall)));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return std::make_error_code(std::errc::io_error);
    } else if (errno != EINTR) {
      return LastError();
    }
  }
  return {};
}

// What a file opened to be read must be: a plain file (else `typeFault`) of at most `limit`
// bytes as it stands now.
std::error_code Readable(bool regular, std::error_code typeFault, std::uintmax_t size,
                         std::uintmax_t limit) {
  if (!regular) return typeFault;
  if (size > limit) return FileFault::TooLarge;
  return {};
}

// Calls `read(data, count)` (the system's own) until the end of the file, taking at most one byte
// beyond `limit`, so that a file that grew past it meanwhile is told and never read on.
template <typename Read>
std::error_code ReadBounded(std::uintmax_t limit, std::string& bytes, Read read) {
  constexpr std::uintmax_t kChunk = 64 * 1024;
  for (;;) {
    const auto want = static_cast<std::size_t>(std::min(kChunk, limit + 1 - bytes.size()));
    if (want == 0) break;
    const std::size_t had = bytes.size();
    bytes.resize(had + want);
    const auto n = static_cast<long long>(read(bytes.data() + had, want));
    bytes.resize(had + static_cast<std::size_t>(std::max(n, 0LL)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) break;
  }
  if (bytes.size() > limit) return FileFault::TooLarge;
  return {};
}

// What a file opened to be appended to must be: plain (else `typeFault`), and of the size the
// appender left it at.
std::error_code Appendable(bool regular, std::error_code typeFault, std::uintmax_t size,
                           std::uintmax_t expectedSize) {
  if (!regular) return typeFault;
  if (size != expectedSize) return FileFault::Changed;
  return {};
}

}  // namespace

#ifdef _WIN32

// The Windows branch: no links to follow or refuse by name and no folder handles; the CRT's
// exclusive create, _commit for the disk, and std::filesystem's rename (MoveFileEx, replacing).

namespace {

using Stat = struct _stat64;

std::error_code FaultOfMode(unsigned mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return FileFault::Folder;
  if ((mode & _S_IFMT) == _S_IFCHR) return FileFault::Device;
  if ((mode & _S_IFMT) == _S_IFIFO) return FileFault::Pipe;
  return FileFault::NotRegular;
}

bool IsRegular(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFREG;
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  return WriteWhole(bytes, [fd](const char* data, std::size_t count) {
    return ::_write(fd, data, static_cast<unsigned>(count));
  });
}

}  // namespace

std::error_code ReplaceInFolder(const fs::path& folder, const fs::path& name,
                                std::string_view bytes) {
  const fs::path target = folder / name;
  Stat old{};
  if (::_wstat64(target.c_str(), &old) == 0 && !IsRegular(old.st_mode)) {
    return FaultOfMode(old.st_mode);
  }
  fs::path temporary;
  int fd = -1;
  for (int i = 0; i < kNameTries && fd < 0; ++i) {
    temporary = folder / TemporaryName(name);
    fd = ::_wsopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return LastError();
  std::error_code error = WriteAll(fd, bytes);
  if (!error && ::_commit(fd) != 0) error = LastError();
  if (::_close(fd) != 0 && !error) error = LastError();
  if (!error) fs::rename(temporary, target, error);
  if (error) ::_wunlink(temporary.c_str());
  return error;
}

std::error_code ReadRegularFile(const fs::path& file, std::uintmax_t limit, std::string& bytes) {
  bytes.clear();
  Stat st{};
  if (::_wstat64(file.c_str(), &st) != 0) return LastError();
  if (!IsRegular(st.st_mode)) return FaultOfMode(st.st_mode);
  const int fd = ::_wsopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
  if (fd < 0) return LastError();
  std::error_code error = ::_fstat64(fd, &st) != 0
                              ? LastError()
                              : Readable(IsRegular(st.st_mode), FaultOfMode(st.st_mode),
                                         static_cast<std::uintmax_t>(st.st_size), limit);
  if (!error) {
    error = ReadBounded(limit, bytes, [fd](char* data, std::size_t count) {
      return ::_read(fd, data, static_cast<unsigned>(count));
    });
  }
  ::_close(fd);
  if (error) bytes.clear();
  return error;
}

std::error_code AppendToRegularFile(const fs::path& file, std::string_view bytes,
                                    std::uintmax_t expectedSize, std::uintmax_t& size) {
  size = expectedSize;
  const int flags = _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT |
                    (expectedSize == 0 ? _O_CREAT | _O_EXCL : 0);
  const int fd = ::_wsopen(file.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? FileFault::Changed : LastError();
  Stat st{};
  std::error_code error = ::_fstat64(fd, &st) != 0
                              ? LastError()
                              : Appendable(IsRegular(st.st_mode), FaultOfMode(st.st_mode),
                                           static_cast<std::uintmax_t>(st.st_size), expectedSize);
  if (error == FileFault::Changed) size = static_cast<std::uintmax_t>(st.st_size);
  if (!error) {
    error = WriteAll(fd, bytes);
    if (error) {
      ::_chsize_s(fd, static_cast<__int64>(expectedSize));
    } else {
      size = expectedSize + bytes.size();
    }
  }
  if (::_close(fd) != 0 && !error) error = LastError();
  return error;
}

bool FolderTakesNewFiles(const fs::path& folder) {
  const fs::path probe = (folder.empty() ? fs::path(".") : folder) / TemporaryName("probe");
  const int fd = ::_wsopen(probe.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT, _SH_DENYRW,
                           _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  ::_close(fd);
  ::_wunlink(probe.c_str());
  return true;
}

#else

namespace {

std::error_code FaultOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FileFault::Folder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileFault::Device;
  if (S_ISFIFO(mode)) return FileFault::Pipe;
  if (S_ISSOCK(mode)) return FileFault::Socket;
  return FileFault::NotRegular;
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  return WriteWhole(bytes,
                    [fd](const char* data, std::size_t count) { return ::write(fd, data, count); });
}

// A folder handle, so that the new file and the rename happen in the one folder even if a link
// among the folder's own path is swapped meanwhile.
class Folder {
 public:
  explicit Folder(const fs::path& path)
      : fd_(::open((path.empty() ? fs::path(".") : path).c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A new file of a name of its own in the folder, made exclusively: O_EXCL never opens what
// stands there, a link included. -1 with errno on failure.
int CreateNewIn(const Folder& dir, const fs::path& name, mode_t mode, std::string& made) {
  for (int i = 0; i < kNameTries; ++i) {
    made = TemporaryName(name);
    const int fd = ::openat(dir.fd(), made.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::error_code ReplaceInFolder(const fs::path& folder, const fs::path& name,
                                std::string_view bytes) {
  const Folder dir(folder);
  if (dir.fd() < 0) return LastError();
  const std::string entry = name.string();
  struct stat old {};
  const bool replacing = ::fstatat(dir.fd(), entry.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replacing && errno != ENOENT) return LastError();
  if (replacing && !S_ISREG(old.st_mode)) return FaultOfMode(old.st_mode);

  // A file that replaces another is never readable by more than the old one was, not even while
  // it is written.
  const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;
  std::string made;
  const int fd = CreateNewIn(dir, name, mode, made);
  if (fd < 0) return LastError();
  if (replacing) {
    // Best effort: only root may give a file away, and some file systems keep no modes.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    if (::fchmod(fd, mode) != 0) errno = 0;
  }
  std::error_code error = WriteAll(fd, bytes);
  // Some file systems report a full disk only when the data is forced out.
  if (!error && ::fsync(fd) != 0) error = LastError();
  if (::close(fd) != 0 && !error) error = LastError();
  if (!error && ::renameat(dir.fd(), made.c_str(), dir.fd(), entry.c_str()) != 0) {
    error = LastError();
  }
  if (error) {
    ::unlinkat(dir.fd(), made.c_str(), 0);
    return error;
  }
  // The new name itself on the disk; a file system that cannot sync a folder has it there anyway.
  ::fsync(dir.fd());
  return {};
}

std::error_code ReadRegularFile(const fs::path& file, std::uintmax_t limit, std::string& bytes) {
  bytes.clear();
  struct stat st {};
  // Told by name first: opening a device can act on it (a tape rewinds, a serial line drops its
  // control lines), and a pipe without a writer would hold the open.
  if (::stat(file.c_str(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return FaultOfMode(st.st_mode);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LastError();
  // What was opened is what counts: the name may have been given to something else meanwhile.
  std::error_code error = ::fstat(fd, &st) != 0
                              ? LastError()
                              : Readable(S_ISREG(st.st_mode), FaultOfMode(st.st_mode),
                                         static_cast<std::uintmax_t>(st.st_size), limit);
  if (!error) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    error = ReadBounded(limit, bytes,
                        [fd](char* data, std::size_t count) { return ::read(fd, data, count); });
  }
  ::close(fd);
  if (error) {
    bytes.clear();
    bytes.shrink_to_fit();
  }
  return error;
}

std::error_code AppendToRegularFile(const fs::path& file, std::string_view bytes,
                                    std::uintmax_t expectedSize, std::uintmax_t& size) {
  size = expectedSize;
  // O_NOFOLLOW: a link put in the recording's place is not written through; O_NONBLOCK: a pipe
  // put there does not hold the program until someone reads it.
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return S_ISLNK(st.st_mode) ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                               : FaultOfMode(st.st_mode);
  }
  // A recording starts a new file: one that appeared meanwhile is someone else's, not written to.
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                    (expectedSize == 0 ? O_CREAT | O_EXCL : 0);
  const int fd = ::open(file.c_str(), flags, 0666);
  if (fd < 0) return errno == EEXIST ? FileFault::Changed : LastError();
  std::error_code error = ::fstat(fd, &st) != 0
                              ? LastError()
                              : Appendable(S_ISREG(st.st_mode), FaultOfMode(st.st_mode),
                                           static_cast<std::uintmax_t>(st.st_size), expectedSize);
  if (error == FileFault::Changed) size = static_cast<std::uintmax_t>(st.st_size);
  if (!error) {
    error = WriteAll(fd, bytes);
    if (error) {
      // Never leave half a row: back to the last complete one.
      if (::ftruncate(fd, static_cast<off_t>(expectedSize)) != 0) errno = 0;
    } else {
      size = expectedSize + bytes.size();
    }
  }
  if (::close(fd) != 0 && !error) error = LastError();
  return error;
}

bool FolderTakesNewFiles(const fs::path& folder) {
  const Folder dir(folder);
  if (dir.fd() < 0) return false;
  std::string made;
  const int fd = CreateNewIn(dir, "probe", 0600, made);
  if (fd < 0) return false;
  ::close(fd);
  ::unlinkat(dir.fd(), made.c_str(), 0);
  return true;
}

#endif

}  // namespace kvor::settings
