// The real kvor-mz binary, offscreen, against kvor-mz-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using test::WaitFor;

// Copies kvor-mz into `dir`, which thereby becomes its program directory.
std::filesystem::path InstallProgram(const std::filesystem::path& dir) {
  const auto target = dir / "kvor-mz";
  std::filesystem::copy_file(test::BinDir() / "kvor-mz", target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

using test::ReadAll;

TEST(EndToEnd, IdentifiesTheSensorAndLeavesACorrectSettingsFileOnClose) {
  const test::TempDir dir("e2e_close");
  test::SimProcess sim(dir.path(), 1, {"--log", "--model", "10160", "--sub-version", "317"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  // A link planted where a fixed temporary of the settings file would go is never written
  // through: the file it names stays the operator's.
  std::ofstream(dir / "victim", std::ios::binary) << "the operator's own file";
  std::filesystem::create_symlink(dir / "victim", dir / "MZ-Vediv.ini.tmp");
  test::ChildProcess program(InstallProgram(dir.path()), {}, dir / "kvor-mz.log",
                             {"QT_QPA_PLATFORM=offscreen"});
  // Dummy, echo, firmware, hardware, para0 and para1 from RAM: the sensor is identified.
  const std::string para1 = "00 55 00 02 00 01";
  ASSERT_TRUE(WaitFor([&] { return sim.Output().find(para1) != std::string::npos; }, 10.0))
      << sim.Output() << program.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(program.Stop(10.0), 0) << program.Output();

  const std::string settings = ReadAll(dir / "MZ-Vediv.ini");
  EXPECT_EQ(settings.rfind("[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 1\r\n", 0), 0u) << settings;
  EXPECT_NE(settings.find("[HARDWAREINFO]\r\nHardware-Type = 2\r\n"), std::string::npos)
      << "the angled model was identified";
  EXPECT_NE(settings.find("[PARA0]\r\nPower = 500\r\n"), std::string::npos);
  EXPECT_NE(settings.find("Teach-Value = 512\r\n"), std::string::npos)
      << "the sensor's own teach value (half its 1024 pixels) was fetched";
  EXPECT_EQ(ReadAll(dir / "victim"), "the operator's own file");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "MZ-Vediv.ini.tmp"));
}

TEST(EndToEnd, StartsOpensCom1At19200AndChecksTheLine) {
  const test::TempDir dir("e2e_startup");
  test::SimProcess sim(dir.path(), 1, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  test::ChildProcess program(InstallProgram(dir.path()), {}, dir / "kvor-mz.log",
                             {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(program.Running());
  // The dummy frame, then the echo request, both at 19200 baud (the simulator hears only that).
  EXPECT_TRUE(
      WaitFor([&] { return sim.Output().find("00 55 00 05 00 00") != std::string::npos; }, 10.0))
      << sim.Output() << program.Output();
  const std::string log = sim.Output();
  EXPECT_LT(log.find("00 55 00 00 00 00"), log.find("00 55 00 05 00 00"));
  EXPECT_EQ(program.Wait(0.3), -1) << "the program keeps running: " << program.Output();
}

// For service: kvor-mz --trace FILE traces the line from the first frame; the file holds every
// frame the sensor received once the window has closed.
TEST(EndToEnd, TraceWritesEveryFrameTheSensorReceived) {
  const test::TempDir dir("e2e_trace");
  test::SimProcess sim(dir.path(), 1, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const std::filesystem::path trace = dir / "line.txt";
  test::ChildProcess program(InstallProgram(dir.path()), {"--trace", trace.string()},
                             dir / "kvor-mz.log", {"QT_QPA_PLATFORM=offscreen"});
  const std::string para1 = "00 55 00 02 00 01";
  ASSERT_TRUE(WaitFor([&] { return sim.Output().find(para1) != std::string::npos; }, 10.0))
      << sim.Output() << program.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(program.Stop(10.0), 0) << program.Output();

  std::string sent;
  std::istringstream lines(ReadAll(trace));
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(" COM1 TX ");
    if (at != std::string::npos) sent += line.substr(at + 9) + "\n";
  }
  std::string logged;
  std::istringstream simLines(sim.Output());
  for (std::string line; std::getline(simLines, line);) {
    if (line.starts_with("00 55 ")) logged += line + "\n";
  }
  EXPECT_FALSE(sent.empty());
  EXPECT_EQ(sent, logged);
}

}  // namespace
}  // namespace kvor
