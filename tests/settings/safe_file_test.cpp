// The one writer and the one reader behind every file of the program, on real files: links
// planted beside a target, a target that is a link, special files in a file's place, a full
// disk, and readers given a pipe, a folder or an endless device.
#include "settings/safe_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/disk_write.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor::settings {
namespace {

namespace fs = std::filesystem;

using test::NamesIn;
using test::ReadAll;

void Put(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class SafeFile : public testing::Test {
 protected:
  test::TempDir dir_{"safe_file"};
  // Where a planted link points: a file of the operator's that must never change.
  fs::path Victim() {
    const fs::path victim = dir_ / "victim";
    if (!fs::exists(victim)) Put(victim, "the operator's own file");
    return victim;
  }
};

// ---- writing
// -------------------------------------------------------------------------------------

TEST_F(SafeFile, LinksPlantedBesideTheTargetAreNeverWrittenThrough) {
  const fs::path target = dir_ / "out.ini";
  // The names a writer of a fixed temporary, a backup or a swap file would take.
  const std::vector<std::string> planted = {"out.ini.tmp", ".out.ini.tmp", "out.ini~",
                                            ".out.ini.swp", "out.ini.new"};
  for (const std::string& name : planted) fs::create_symlink(Victim(), dir_ / name);
  // Many writes, each with new temporary names: none of them goes through a link.
  for (int i = 0; i < 200; ++i) {
    ASSERT_FALSE(WriteFileSafely(target, "write " + std::to_string(i)));
  }
  EXPECT_EQ(ReadAll(target), "write 199");
  EXPECT_EQ(ReadAll(Victim()), "the operator's own file");
  for (const std::string& name : planted) {
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  }
  std::vector<std::string> expected = planted;
  expected.insert(expected.end(), {"out.ini", "victim"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir_.path()), expected) << "no temporary file is left";
}

TEST_F(SafeFile, ATargetThatIsALinkUpdatesTheFileItNamesAndStaysALink) {
  fs::create_directory(dir_ / "real");
  Put(dir_ / "real" / "MZ-Vediv.ini", "old");
  // Two links in a row, the first relative to its own folder.
  fs::create_symlink("real/MZ-Vediv.ini", dir_ / "middle.ini");
  fs::create_symlink(dir_ / "middle.ini", dir_ / "MZ-Vediv.ini");
  ASSERT_FALSE(WriteFileSafely(dir_ / "MZ-Vediv.ini", "new"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "MZ-Vediv.ini"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
  EXPECT_EQ(ReadAll(dir_ / "real" / "MZ-Vediv.ini"), "new");
  EXPECT_EQ(NamesIn(dir_ / "real"), std::vector<std::string>{"MZ-Vediv.ini"});

  // A link to a file not made yet makes that file, as an editor does.
  fs::create_symlink("real/later.ini", dir_ / "later.ini");
  ASSERT_FALSE(WriteFileSafely(dir_ / "later.ini", "made"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "later.ini"));
  EXPECT_EQ(ReadAll(dir_ / "real" / "later.ini"), "made");

  // A loop of links has no file at its end.
  fs::create_symlink(dir_ / "loop2", dir_ / "loop1");
  fs::create_symlink(dir_ / "loop1", dir_ / "loop2");
  EXPECT_EQ(WriteFileSafely(dir_ / "loop1", "x"), std::errc::too_many_symbolic_link_levels);
}

TEST_F(SafeFile, WhatIsNotAPlainFileIsRefusedAndLeftAlone) {
  const fs::path fifo = dir_ / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.csv");
  const fs::path device = dir_ / "device.csv";
  fs::create_symlink("/dev/null", device);
  // Bound by its name in the folder (a socket's whole path may be too long for it).
  const fs::path socket = dir_ / "socket.csv";
  const fs::path here = fs::current_path();
  fs::current_path(dir_.path());
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string("socket.csv").copy(address.sun_path, sizeof address.sun_path - 1);
  const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::close(s);
  fs::current_path(here);
  ASSERT_EQ(bound, 0);

  const struct {
    fs::path target;
    FileFault fault;
    fs::file_type type;
  } cases[] = {
      {fifo, FileFault::Pipe, fs::file_type::fifo},
      {dir_ / "folder.csv", FileFault::Folder, fs::file_type::directory},
      {device, FileFault::Device, fs::file_type::character},
      {socket, FileFault::Socket, fs::file_type::socket},
      {dir_ / "folder.csv" / "", FileFault::Folder, fs::file_type::directory},
  };
  for (const auto& c : cases) {
    const std::error_code error = WriteFileSafely(c.target, "data");
    EXPECT_EQ(error, c.fault) << c.target << ": " << error.message();
    EXPECT_EQ(fs::status(c.target).type(), c.type) << c.target;
  }
  EXPECT_TRUE(fs::is_symlink(device));
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"device.csv", "fifo.csv", "folder.csv", "socket.csv"}));
  EXPECT_TRUE(NamesIn(dir_ / "folder.csv").empty());
}

TEST_F(SafeFile, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUsualOnes) {
  const fs::path secret = dir_ / "secret.ini";
  Put(secret, "old");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(WriteFileSafely(secret, "new"));
  EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_FALSE(WriteFileSafely(dir_ / "fresh.ini", "new"));
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir_ / "fresh.ini").permissions()), 0666 & ~mask);
}

TEST_F(SafeFile, AFullDiskKeepsTheOldFileWholeAndLeavesNoTemporary) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const fs::path old = disk / "rec.csv";
  const std::string before(3000, 'o');
  Put(old, before);
  ASSERT_TRUE(disk.Fill());
  const std::error_code error = WriteFileSafely(old, std::string(20000, 'n'));
  EXPECT_EQ(error, std::errc::no_space_on_device) << error.message();
  EXPECT_EQ(ReadAll(old), before);
  EXPECT_EQ(NamesIn(disk.path()), (std::vector<std::string>{"filler", "rec.csv"}));
  EXPECT_EQ(WriteFileSafely(disk / "missing" / "rec.csv", "x"),
            std::errc::no_such_file_or_directory);
}

// ---- reading
// -------------------------------------------------------------------------------------

TEST_F(SafeFile, AReaderGivenAPipeAFolderOrADeviceSaysSoAtOnce) {
  // Each would hold a reader of the whole stream forever: the pipe has no writer, /dev/zero no
  // end; the test's time-out catches a reader that waits or reads on.
  const fs::path fifo = dir_ / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path file;
    FileFault fault;
  } cases[] = {
      {fifo, FileFault::Pipe},
      {dir_.path(), FileFault::Folder},
      {"/dev/zero", FileFault::Device},
  };
  for (const auto& c : cases) {
    const FileRead read = ReadFileSafely(c.file, 1024 * 1024);
    EXPECT_EQ(read.error, c.fault) << c.file << ": " << read.error.message();
    EXPECT_FALSE(read.NotFound());
    EXPECT_TRUE(read.bytes.empty());
  }
}

TEST_F(SafeFile, AReaderTakesAPlainFileUpToItsLimitThroughLinksToo) {
  Put(dir_ / "exact", std::string(100, 'x'));
  Put(dir_ / "over", std::string(101, 'x'));
  fs::create_symlink("exact", dir_ / "link");
  EXPECT_EQ(ReadFileSafely(dir_ / "exact", 100).bytes, std::string(100, 'x'));
  EXPECT_EQ(ReadFileSafely(dir_ / "link", 100).bytes, std::string(100, 'x'));
  const FileRead over = ReadFileSafely(dir_ / "over", 100);
  EXPECT_EQ(over.error, FileFault::TooLarge);
  EXPECT_TRUE(over.bytes.empty());
  EXPECT_TRUE(ReadFileSafely(dir_ / "missing", 100).NotFound());
  EXPECT_TRUE(ReadFileSafely(dir_ / "exact" / "below", 100).NotFound());
}

// ---- appending
// -----------------------------------------------------------------------------------

TEST_F(SafeFile, AnAppendGoesToThePlainFileItLeftAndNowhereElse) {
  const fs::path file = dir_ / "RECORD.DAT";
  std::uintmax_t size = 0;
  ASSERT_FALSE(AppendToRegularFile(file, "head\r\n", 0, size));
  ASSERT_FALSE(AppendToRegularFile(file, "row\r\n", size, size));
  EXPECT_EQ(ReadAll(file), "head\r\nrow\r\n");
  EXPECT_EQ(AppendToRegularFile(file, "row\r\n", 3, size), FileFault::Changed);
  EXPECT_EQ(size, 11U);
  // A new recording's file that someone made first is theirs: not written to.
  EXPECT_EQ(AppendToRegularFile(file, "head\r\n", 0, size), FileFault::Changed);
  EXPECT_EQ(ReadAll(file), "head\r\nrow\r\n");

  // A link put in the recording's place, or a pipe, takes nothing.
  fs::create_symlink(Victim(), dir_ / "LINK.DAT");
  EXPECT_EQ(AppendToRegularFile(dir_ / "LINK.DAT", "head\r\n", 0, size),
            std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(ReadAll(Victim()), "the operator's own file");
  const fs::path fifo = dir_ / "FIFO.DAT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(AppendToRegularFile(fifo, "head\r\n", 0, size), FileFault::Pipe);
}

TEST_F(SafeFile, FaultsReadOnAsTheSystemsReasonsDo) {
  for (const FileFault fault :
       {FileFault::Folder, FileFault::Device, FileFault::Pipe, FileFault::Socket,
        FileFault::NotRegular, FileFault::TooLarge, FileFault::Changed}) {
    const std::string text = std::error_code(fault).message();
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(text.front() >= 'a' && text.front() <= 'z') << text;
  }
  EXPECT_EQ(SizeText(64 * 1024), "64 KB");
  EXPECT_EQ(SizeText(2 * 1024 * 1024), "2 MB");
  EXPECT_EQ(SizeText(1000), "1000 bytes");
}

}  // namespace
}  // namespace kvor::settings
