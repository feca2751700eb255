// The programs as a package installs them, in a folder they cannot write: kvor-mz-sim started
// without a folder puts its link in the user's folder, and kvor-mz and kvor-mz-cli find the
// sensor there; run from a folder of their own, as a build leaves them, all of it stays beside
// them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using test::WaitFor;

namespace fs = std::filesystem;

// The three programs copied into `folder`, as the package lays them out in /usr/lib/kvor-mz.
void CopyPrograms(const fs::path& folder) {
  fs::create_directories(folder);
  for (const char* name : {"kvor-mz", "kvor-mz-cli", "kvor-mz-sim"}) {
    fs::copy_file(test::BinDir() / name, folder / name, fs::copy_options::overwrite_existing);
  }
}

// A folder its programs cannot write in, as an installed program's folder is: by its mode for
// an ordinary user; for root, who writes anywhere, each program runs in a mount namespace of its
// own where the folder is mounted read-only over itself.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
    if (geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      ready_ = access(folder_.c_str(), W_OK) != 0;
    } else {
      asRoot_ = true;
      const std::string probe =
          "unshare -m sh -c 'mount --bind -o ro \"$0\" \"$0\" && ! touch \"$0/w\"' " +
          folder_.string() + " >/dev/null 2>&1";
      ready_ = std::system(probe.c_str()) == 0;
    }
  }
  ~ReadOnlyFolder() {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
  }
  bool Ready() const { return ready_; }

  // The program and arguments that run `name` of the folder with `args`, the folder read-only.
  std::pair<fs::path, std::vector<std::string>> Launch(const std::string& name,
                                                       std::vector<std::string> args) const {
    if (!asRoot_) return {folder_ / name, std::move(args)};
    std::vector<std::string> wrapped = {"-m",
                                        "sh",
                                        "-c",
                                        "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
                                        folder_.string(),
                                        (folder_ / name).string()};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return {"/usr/bin/unshare", wrapped};
  }

 private:
  fs::path folder_;
  bool asRoot_ = false;
  bool ready_ = false;
};

// The user's folders of a test of its own: nothing lands in the real home. In a sanitizer build
// the font configuration's own leak in a fresh home is not the program's (as for the Qt tests).
std::vector<std::string> UserEnvironment(const fs::path& dir) {
  for (const char* sub : {"home", "run", "config", "docs"}) fs::create_directories(dir / sub);
  std::ofstream(dir / "lsan.supp") << "leak:libfontconfig\n";
  return {"LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string(),
          "HOME=" + (dir / "home").string(),
          "XDG_RUNTIME_DIR=" + (dir / "run").string(),
          "XDG_CONFIG_HOME=" + (dir / "config").string(),
          "XDG_DATA_HOME=" + (dir / "data").string(),
          "XDG_DOCUMENTS_DIR=" + (dir / "docs").string(),
          "QT_QPA_PLATFORM=offscreen"};
}

TEST(Installed, TheSimulatorStartedWithoutAFolderIsFoundByTheProgramAndTheTool) {
  const test::TempDir dir("e2e_installed");
  const fs::path lib = dir / "lib";
  CopyPrograms(lib);
  const std::vector<std::string> env = UserEnvironment(dir.path());
  const ReadOnlyFolder readOnly(lib);
  if (!readOnly.Ready()) GTEST_SKIP() << "no way to make a folder read-only here";

  // kvor-mz-sim --com 1 &
  const auto [simProgram, simArgs] = readOnly.Launch("kvor-mz-sim", {"--com", "1", "--log"});
  test::ChildProcess sim(simProgram, simArgs, dir / "sim.log", env);
  const fs::path link = dir / "run" / "kvor-mz" / "ports" / "COM1";
  ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10.0)) << sim.Output();
  EXPECT_FALSE(fs::exists(lib / "ports"));

  // kvor-mz: it opens COM1 at start and identifies the sensor there.
  const auto [program, programArgs] = readOnly.Launch("kvor-mz", {});
  test::ChildProcess window(program, programArgs, dir / "kvor-mz.log", env);
  const std::string para1 = "00 55 00 02 00 01";
  ASSERT_TRUE(WaitFor([&] { return sim.Output().find(para1) != std::string::npos; }, 10.0))
      << sim.Output() << window.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(window.Stop(10.0), 0) << window.Output();
  EXPECT_NE(test::ReadAll(dir / "config" / "kvor-mz" / "MZ-Vediv.ini").find("Hardware-Type = 1"),
            std::string::npos)
      << "the sensor was identified and the settings went to the user's folder";

  // kvor-mz-cli identify --port COM1
  const auto [cli, cliArgs] = readOnly.Launch("kvor-mz-cli", {"identify", "--port", "COM1"});
  test::ChildProcess tool(cli, cliArgs, dir / "cli.log", env);
  EXPECT_EQ(tool.Wait(15.0), 0) << tool.Output();
  EXPECT_NE(tool.Output().find("K-VOR-MZ"), std::string::npos) << tool.Output();

  EXPECT_EQ(sim.Stop(10.0), 0);
  EXPECT_FALSE(fs::is_symlink(link)) << "the simulator takes its link away when it ends";
}

TEST(Installed, FromAFolderOfItsOwnTheSimulatorLinksBesideItself) {
  const test::TempDir dir("e2e_own_folder");
  const fs::path bin = dir / "bin";
  CopyPrograms(bin);
  const std::vector<std::string> env = UserEnvironment(dir.path());
  test::ChildProcess sim(bin / "kvor-mz-sim", {"--com", "2"}, dir / "sim.log", env);
  ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(bin / "ports" / "COM2"); }, 10.0))
      << sim.Output();
  EXPECT_FALSE(fs::exists(dir / "run" / "kvor-mz")) << "the user's folder is left alone";
  test::ChildProcess tool(bin / "kvor-mz-cli", {"identify", "--port", "COM2"}, dir / "cli.log",
                          env);
  EXPECT_EQ(tool.Wait(15.0), 0) << tool.Output();
}

}  // namespace
}  // namespace kvor
