// When the link goes, the live displays keep their last values but look old, until the next good
// frame: a pulled adapter, a sensor that stops answering, and Run or Video bringing them back.
#include <gtest/gtest.h>

#include "app/controls.h"
#include "live/live_fixture.h"

namespace kvor {
namespace {

using gui::Ctl;

class StaleValuesTest : public test::LiveFixture {
 protected:
  int StaleCount() const {
    int n = 0;
    for (Ctl ctl : gui::kLiveValueControls) n += ui.IsStale(ctl) ? 1 : 0;
    return n;
  }
  static constexpr int kAll = static_cast<int>(std::size(gui::kLiveValueControls));
};

TEST_F(StaleValuesTest, APulledAdapterFadesTheLastValuesAndRunOnTheSensorBackRefreshesThem) {
  StopAfter(0.3);
  ui.Click(Ctl::MainRun);
  ASSERT_EQ(StaleCount(), 0);
  const int shown = ui.GetInt(Ctl::MainMeasuredValue);

  At(0.3, [this] { sensor.Vanish(); });
  ui.Click(Ctl::MainRun);
  EXPECT_EQ(StaleCount(), kAll);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), shown) << "the last value stays readable";
  EXPECT_FALSE(ui.IsStale(Ctl::MainStatusLine));

  sim::SensorModel back(sim::Identity{});
  back.SetEdgeMotion({300.0, 0.0, 8.0});
  ports.Attach(1, back);
  StopAfter(0.5);
  ui.Click(Ctl::MainVideo);
  EXPECT_EQ(StaleCount(), 0) << "a whole video line is a good frame";
}

TEST_F(StaleValuesTest, ASensorThatStopsAnsweringFadesTheValuesUntilItAnswersAgain) {
  At(0.3, [this] { sensor.SetSilent(true); });
  ui.Click(Ctl::MainRun);
  EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
  EXPECT_EQ(StaleCount(), kAll);

  sensor.SetSilent(false);
  StopAfter(0.3);
  ui.Click(Ctl::MainRun);
  EXPECT_EQ(StaleCount(), 0);
}

}  // namespace
}  // namespace kvor
