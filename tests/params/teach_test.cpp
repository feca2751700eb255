// The Teach button against the simulated sensor.
#include "params/teach.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/ring_items.h"
#include "support/rig.h"

namespace kvor::params {
namespace {

using gui::Ctl;
using wire::Field;

// Ring items are filled before Connect, and Clear empties the frame log after connecting, so
// FrameLog()[0] in a test is the first frame that its own click sent.
class Teach : public test::LinkFixture {
 protected:
  void SetUp() override {
    gui::InitRingItems(ui);
    ASSERT_TRUE(Connect(test::FrameLog::Clear));
    sensor.SetEdgeMotion({450.0, 0.0, 8.0});
  }
  bool Shown(const std::string& text) const {
    const auto& h = ui.StatusHistory();
    return std::find(h.begin(), h.end(), text) != h.end();
  }
};

TEST_F(Teach, TheSensorTakesItsPositionAndThePanelsShowIt) {
  ui.SetInt(Ctl::Para2Power, 321);  // the panels are what is sent
  ui.Click(Ctl::Para2Teach);
  // Code 6 is the teach command. The two 2s read both records back, and this is how the 450 at
  // which SetEdgeMotion put the edge reaches Params and the panel.
  EXPECT_EQ(ReceivedCodes(), (std::vector<int>{6, 2, 2}));
  EXPECT_EQ(sensor.FrameLog()[0].Argument(), 0);
  EXPECT_EQ(sensor.FrameLog()[0].DataWord(0), 321);
  EXPECT_EQ(app.Params.A.Get(Field::TeachValue), 450);
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 450);
  EXPECT_DOUBLE_EQ(ui.GraphOf(gui::Graph::LineGraph).cursors[gui::kTeachCursor].x, 450);
  EXPECT_TRUE(Shown("New setpoint value teached!"));
  EXPECT_EQ(ui.StatusLine(), "Parameter-frame received! - Line Ok!");
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_EQ(app.Line.ReplyCode, 1) << "nothing is running, so nothing is re-armed";
}

TEST_F(Teach, ASilentSensorGetsNoGetsAndStopsWhatRuns) {
  sensor.SetSilent(true);
  // Running is set by hand so that Stopped at the end is a real change. Only the 6 goes out,
  // because the read-back waits for an answer to the teach.
  app.StopFlag = app::StopState::Running;  // as inside run mode
  ui.Click(Ctl::Para2Teach);
  EXPECT_EQ(ReceivedCodes(), (std::vector<int>{6}));
  EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
}

}  // namespace
}  // namespace kvor::params
