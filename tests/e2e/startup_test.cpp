// The real kvor-mz binary, offscreen, against kvor-mz-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/sim_process.h"

namespace kvor {
namespace {

// Copies kvor-mz into `dir`, which thereby becomes its program directory.
std::filesystem::path InstallProgram(const std::filesystem::path& dir) {
  const auto target = dir / "kvor-mz";
  std::filesystem::copy_file(test::BinDir() / "kvor-mz", target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

TEST(EndToEnd, StartsOpensCom1At19200AndChecksTheLine) {
  const auto dir = test::FreshDir("kvor_e2e_startup");
  test::SimProcess sim(dir, 1, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  test::ChildProcess program(InstallProgram(dir), {}, dir / "kvor-mz.log",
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

}  // namespace
}  // namespace kvor
