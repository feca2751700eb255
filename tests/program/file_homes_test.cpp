#include "program/file_homes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

namespace kvor::program {
namespace {

TEST(FileHomes, StayBesideTheProgramWhileItsFolderIsWritableElseGoToTheUsersFolders) {
  const std::filesystem::path prog = "/opt/kvor-mz/bin";
  struct Case {
    const char* name;
    bool writable;
    UserFolders user;
    const char* settings;
    const char* documents;
    const char* userPorts;  // the links looked for after prog/ports; empty: none
  };
  const Case cases[] = {
      {"writable: as always",
       true,
       {"/home/ann", "/home/ann/cfg", "/home/ann/Docs", "/run/user/1000", "/home/ann/data"},
       "/opt/kvor-mz/bin",
       "/opt/kvor-mz/bin",
       ""},
      {"installed, XDG folders named",
       false,
       {"/home/ann", "/home/ann/cfg", "/home/ann/Docs", "/run/user/1000", "/home/ann/data"},
       "/home/ann/cfg/kvor-mz",
       "/home/ann/Docs",
       "/run/user/1000/kvor-mz/ports"},
      {"installed, no runtime folder",
       false,
       {"/home/ann", "", "", "", "/home/ann/data"},
       "/home/ann/.config/kvor-mz",
       "/home/ann/Documents",
       "/home/ann/data/kvor-mz/ports"},
      {"installed, only HOME",
       false,
       {"/home/ann", "", "", "", ""},
       "/home/ann/.config/kvor-mz",
       "/home/ann/Documents",
       "/home/ann/.local/share/kvor-mz/ports"},
      {"relative XDG folders are ignored",
       false,
       {"/home/ann", "cfg", "Docs", "run", "data"},
       "/home/ann/.config/kvor-mz",
       "/home/ann/Documents",
       "/home/ann/.local/share/kvor-mz/ports"},
      {"no home at all: nowhere else to go",
       false,
       {"", "", "", "", ""},
       "/opt/kvor-mz/bin",
       "/opt/kvor-mz/bin",
       ""},
  };
  for (const Case& c : cases) {
    const FileHomes homes = ChooseFileHomes(prog, c.writable, c.user);
    EXPECT_EQ(homes.settingsDir, std::filesystem::path(c.settings)) << c.name;
    EXPECT_EQ(homes.documentsDir, std::filesystem::path(c.documents)) << c.name;
    std::vector<std::filesystem::path> links = {prog / "ports"};
    if (*c.userPorts != '\0') links.emplace_back(c.userPorts);
    EXPECT_EQ(homes.portLinkDirs, links) << c.name;
  }
}

TEST(FileHomes, AWritableFolderIsFoundWritableAndLeftAsItWas) {
  const test::TempDir dir("homes");
  EXPECT_TRUE(FolderWritable(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(FolderWritable(dir / "no-such-folder"));
}

}  // namespace
}  // namespace kvor::program
