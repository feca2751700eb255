// The adapter pulled while run mode or video mode is under way, on the virtual clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "live/live_fixture.h"

namespace kvor::live {
namespace {

using gui::Ctl;

struct Mode {
  const char* name;
  Ctl button;        // starts the loop
  double pullAfter;  // seconds into the loop
};

void PrintTo(const Mode& mode, std::ostream* os) {
  *os << mode.name;
}

class PulledAdapter : public test::LiveFixture, public ::testing::WithParamInterface<Mode> {};

TEST_P(PulledAdapter, EndsTheLoopAtOnceAndSaysSo) {
  const Mode mode = GetParam();
  At(mode.pullAfter, [this] { sensor.Vanish(); });
  const double start = pump.Timer();
  ui.Click(mode.button);
  EXPECT_LT(pump.Timer() - start, mode.pullAfter + 0.01) << "no wait for a time-out";
  EXPECT_EQ(ui.StatusLine(), "Port lost: COM1 - waiting for it to come back ...");
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(BothModes, PulledAdapter,
                         ::testing::Values(Mode{"Run", Ctl::MainRun, 0.3},
                                           Mode{"Video", Ctl::MainVideo, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvor::live
