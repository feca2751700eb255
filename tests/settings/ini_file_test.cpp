#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "settings/file_fault.h"
#include "settings/ini_writer.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor::settings {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test; one made write-protected is still removed afterwards.
class IniFileTest : public testing::Test {
 protected:
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  static IniDocument SampleDoc() {
    IniDocument doc;
    doc.PutInt("CONNECTION", "COM Port", 4);
    doc.PutString("CONNECTION", "IP History 0", "10.0.0.2");
    return doc;
  }

  test::TempDir dir_{"settings"};
};

TEST_F(IniFileTest, WritesTheFormattedBytesAndReadsThemBack) {
  const fs::path file = dir_ / "MZ-Vediv.ini";
  ASSERT_TRUE(WriteIniFile(file, SampleDoc()));
  EXPECT_EQ(Slurp(file), FormatIni(SampleDoc()));
  const IniReadResult read = ReadIniFile(file);
  ASSERT_EQ(read.status, IniReadStatus::kOk);
  EXPECT_EQ(read.doc.GetInt("CONNECTION", "COM Port"), 4);
  EXPECT_EQ(read.doc.GetString("CONNECTION", "IP History 0"), "10.0.0.2");
}

TEST_F(IniFileTest, ReplacesALongerOldFileWholeAndLeavesNoTemporaryBehind) {
  const fs::path file = dir_ / "MZ-Vediv.ini";
  Put(file, std::string(5000, 'x'));
  ASSERT_TRUE(WriteIniFile(file, SampleDoc()));
  EXPECT_EQ(Slurp(file), FormatIni(SampleDoc()));
  EXPECT_EQ(test::NamesIn(dir_.path()), std::vector<std::string>{"MZ-Vediv.ini"});
}

TEST_F(IniFileTest, AFolderInPlaceOfTheFileIsRefusedAndLeftAlone) {
  const fs::path target = dir_ / "folder.ini";
  fs::create_directory(target);
  fs::path inside = target / "keep";
  Put(inside, "keep");
  std::error_code error;
  EXPECT_FALSE(WriteIniFile(target, SampleDoc(), error));
  EXPECT_EQ(error, FileFault::Folder) << error.message();
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(Slurp(inside), "keep");
  EXPECT_EQ(test::NamesIn(dir_.path()), std::vector<std::string>{"folder.ini"});
}

TEST_F(IniFileTest, WritingIntoAMissingFolderFailsAndCreatesNothing) {
  EXPECT_FALSE(WriteIniFile(dir_ / "no such folder" / "MZ-Vediv.ini", SampleDoc()));
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(IniFileTest, AWriteProtectedFolderKeepsTheOldFile) {
  const fs::path file = dir_ / "MZ-Vediv.ini";
  Put(file, "old");
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path probe = dir_ / "probe";
  if (std::ofstream(probe)) {
    fs::remove(probe);
    GTEST_SKIP() << "folder permissions do not bind this user (root?)";
  }
  EXPECT_FALSE(WriteIniFile(file, SampleDoc()));
  EXPECT_EQ(Slurp(file), "old");
}

// A full disk and a read-only medium bind root too; a small file system of the test's own makes
// them. The write fails with the system's reason, the old file stays whole, and no temporary
// file is left to take space or be mistaken for the settings.
struct DiskFault {
  const char* name;
  bool (test::SmallDisk::*make)();
  std::errc reason;
};

void PrintTo(const DiskFault& fault, std::ostream* os) {
  *os << fault.name;
}

class IniFileOnAFaultyDisk : public IniFileTest, public testing::WithParamInterface<DiskFault> {};

TEST_P(IniFileOnAFaultyDisk, AFailedWriteSaysWhyKeepsTheOldFileAndLeavesNoTemporary) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const fs::path file = disk / "MZ-Vediv.ini";
  const std::string old = "[OLD]\r\nk = 1\r\n\r\n";
  Put(file, old);
  ASSERT_TRUE((disk.*GetParam().make)());
  const std::vector<std::string> names = test::NamesIn(disk.path());

  std::error_code error;
  EXPECT_FALSE(WriteIniFile(file, SampleDoc(), error));
  EXPECT_EQ(error, std::make_error_code(GetParam().reason)) << error.message();
  EXPECT_EQ(Slurp(file), old);
  EXPECT_EQ(test::NamesIn(disk.path()), names) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Faults, IniFileOnAFaultyDisk,
                         testing::Values(DiskFault{"FullDisk", &test::SmallDisk::Fill,
                                                   std::errc::no_space_on_device},
                                         DiskFault{"ReadOnlyMedium", &test::SmallDisk::MakeReadOnly,
                                                   std::errc::read_only_file_system}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, ReadingTellsAMissingFileFromOneThatCannotBeRead) {
  EXPECT_EQ(ReadIniFile(dir_ / "MZ-Vediv.ini").status, IniReadStatus::kNotFound);
  EXPECT_EQ(ReadIniFile(dir_ / "no such folder" / "MZ-Vediv.ini").status, IniReadStatus::kNotFound);
  const IniReadResult folder = ReadIniFile(dir_.path());
  EXPECT_EQ(folder.status, IniReadStatus::kUnreadable);
  EXPECT_EQ(folder.error, FileFault::Folder);
  EXPECT_TRUE(folder.doc.sections.empty());
  const fs::path large = dir_ / "large.ini";
  Put(large, "[A]\r\n" + std::string(kIniFileLimit, ';'));
  const IniReadResult tooLarge = ReadIniFile(large);
  EXPECT_EQ(tooLarge.status, IniReadStatus::kUnreadable);
  EXPECT_EQ(tooLarge.error, FileFault::TooLarge);
}

TEST_F(IniFileTest, ReadsAnEmptyFileAsAnEmptyDocument) {
  const fs::path file = dir_ / "empty.ini";
  Put(file, "");
  const IniReadResult read = ReadIniFile(file);
  EXPECT_EQ(read.status, IniReadStatus::kOk);
  EXPECT_TRUE(read.doc.sections.empty());
}

}  // namespace
}  // namespace kvor::settings
