// Temporary folders: fresh and private to their owner, and gone with it, whatever was left inside.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kvor::test {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EachIsAFreshFolderOfItsOwnAndGoesWithEverythingInIt) {
  const TempDir outside("outside");
  std::ofstream(outside / "keep") << "x";
  fs::path first;
  fs::path second;
  {
    const TempDir a("same");
    const TempDir b("same");
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    for (const fs::path& p : {first, second}) {
      EXPECT_TRUE(fs::is_directory(p));
      EXPECT_TRUE(fs::is_empty(p));
      EXPECT_EQ(p.parent_path(), fs::temp_directory_path());
    }
    EXPECT_NE(first.filename().string().find("EachIsAFreshFolderOfItsOwn"), std::string::npos)
        << "the name tells which test left a folder behind";

    // A write-protected folder with a file in it, and a link to a folder that is not ours.
    fs::create_directories(a / "sub" / "locked");
    std::ofstream(a / "sub" / "locked" / "file") << "x";
    fs::permissions(a / "sub" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(a / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(outside.path(), b / "link");
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(outside / "keep")) << "a link is removed, not followed";
}

class TempDirOfAParameterisedTest : public testing::TestWithParam<int> {};

TEST_P(TempDirOfAParameterisedTest, IsOneFolderDirectlyInTheTemporaryDirectory) {
  const TempDir dir;
  EXPECT_EQ(dir.path().parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Slashes, TempDirOfAParameterisedTest, testing::Values(1));

}  // namespace
}  // namespace kvor::test
