// Video mode as the operator drives it, against the simulated sensor on the virtual clock.
#include "live/video_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "live/live_fixture.h"
#include "program/dispatch.h"
#include "program/identification.h"
#include "sim/measurement_scene.h"
#include "support/rig.h"

namespace kvor::live {
namespace {

using gui::Ctl;
using gui::Graph;

// Clicking Video returns only after the loop has ended, so a test schedules its stop, faults and
// probes first, then calls Video() and checks what is left behind. A probe that must see the loop
// at work has to run from the pump.
class VideoModeTest : public test::LiveFixture {
 protected:
  explicit VideoModeTest(sim::Identity id = {}) : LiveFixture(std::move(id)) {}
  void Video() { ui.Click(Ctl::MainVideo); }
  // Runs `action` at the first moment (in steps of a millisecond) that `when` holds.
  void When(std::function<bool()> when, std::function<void()> action) {
    // Each failed check schedules the next one 0.5 ms later, so the condition is tested between
    // other events while video mode runs. The lambda holds copies of both functions because this
    // call returns before the first check. A condition that never holds keeps rescheduling itself.
    pump.At(pump.Timer() + 0.0005, [this, when, action] {
      if (when()) {
        action();
      } else {
        When(when, action);
      }
    });
  }
  // The requests as (code, argument) pairs.
  std::vector<std::pair<int, int>> Requests() const {
    // The log is read from the sensor's side, so a request shows up here even if its reply is
    // dropped or never sent.
    std::vector<std::pair<int, int>> out;
    for (const auto& f : sensor.FrameLog()) out.emplace_back(f.Code(), f.Argument());
    return out;
  }
  int VideoDraws() { return ui.GraphOf(Graph::VideoGraph).draws; }
  // The receive handler is on again: a line check gets its reply.
  void ExpectReceiving() { EXPECT_EQ(com232::CheckLine(app), 8); }

  using Cycle = std::vector<std::pair<int, int>>;
  // The argument of code 9 is the first sample wanted: four blocks of 64 starting at 0, 64, 128
  // and 192 cover samples 0 to 255.
  static Cycle FullCycle() { return {{8, 0}, {9, 0}, {9, 64}, {9, 128}, {9, 192}}; }
};

TEST_F(VideoModeTest, OneCycleIsALineCheckAndFourBlocksThenTheLineIsDrawn) {
  // The stop falls inside the first cycle, which is still carried through to block 3. That makes
  // the log exactly one cycle long.
  StopAfter(0.01);
  Video();
  EXPECT_EQ(Requests(), FullCycle());
  const std::vector<std::string> expected = {"Line Ok!",
                                             "Waiting for Data[64] Block 0 ...",
                                             "Data[64] block received!",
                                             "Waiting for Data[64] Block 1 ...",
                                             "Data[64] block received!",
                                             "Waiting for Data[64] Block 2 ...",
                                             "Data[64] block received!",
                                             "Waiting for Data[64] Block 3 ...",
                                             "Data[64] block received!"};
  const auto& history = ui.StatusHistory();
  ASSERT_GE(history.size(), expected.size());
  // The comparison is anchored at the end of the history, so status lines from before the cycle do
  // not matter, but a line added after the last block would break it.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), history.end() - expected.size()));
  // The profile of the line: lit left of the edge at pixel 400 (sample 100), dark right of it.
  const auto [dark, bright] =
      std::minmax_element(app.Live.VideoLine.begin(), app.Live.VideoLine.end());
  EXPECT_GT(*bright, 3 * *dark);
  // Samples 80 and 120 lie 20 samples either side of the edge at sample 100. Comparing the larger
  // with the smaller leaves open which side is lit.
  const int left = app.Live.VideoLine[80];
  const int right = app.Live.VideoLine[120];
  EXPECT_GT(std::max(left, right), 2 * std::min(left, right));
  const auto& graph = ui.GraphOf(Graph::VideoGraph);
  ASSERT_EQ(graph.plots.size(), 2u);
  EXPECT_EQ(graph.plots[0].color, gui::kRed);
  EXPECT_EQ(graph.plots[1].color, gui::kDarkGreen);
  // One sample stands for 4 pixels (1024 / 256), so the last one, 255, is plotted at 1020 while
  // the axis runs on to 1024.
  EXPECT_DOUBLE_EQ(graph.plots[0].x[255], 1020.0);
  EXPECT_DOUBLE_EQ(graph.xMax, 1024.0);
  EXPECT_DOUBLE_EQ(graph.yMax, app.Profile.videoMax);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 400) << "the line check's frame is shown";
  EXPECT_TRUE(ui.IsVisible(Ctl::MainVideoGraph));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainRollGraph));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainZoom));
  ExpectIdle();
  ExpectReceiving();
}

// A whole line is drawn while the next cycle's line check is on its way to the sensor, not
// between the last block and that request; the last line is drawn when the loop ends.
TEST_F(VideoModeTest, EachLineIsDrawnWhileTheNextLineCheckIsOnItsWay) {
  std::vector<std::size_t> requestsAtDraw;
  int seen = 0;
  std::function<void()> watch = [&] {
    pump.At(pump.Timer() + 0.0005, [&] {
      if (VideoDraws() > seen) {
        seen = VideoDraws();
        requestsAtDraw.push_back(Requests().size());
      }
      watch();
    });
  };
  watch();
  StopAfter(2.5);
  Video();
  ASSERT_GE(requestsAtDraw.size(), 2u);
  for (std::size_t i = 0; i < requestsAtDraw.size(); ++i) {
    // A cycle is five requests, and the extra one is the next line check: draw 0 is seen with 6
    // requests logged, draw 1 with 11.
    EXPECT_EQ(requestsAtDraw[i], 5 * (i + 1) + 1) << "draw " << i;
  }
  // The last cycle has no following line check, so its draw comes as the loop ends, where the
  // watcher no longer polls. Three draws seen would go with 20 requests, or four cycles.
  EXPECT_EQ(requestsAtDraw.size() + 1, Requests().size() / 5);
  EXPECT_GT(VideoDraws(), seen) << "the last line is drawn as the loop ends";
  ExpectIdle();
}

TEST_F(VideoModeTest, TeachRunAndVideoAreDimmedWhileItRuns) {
  bool teachDimmed = false;
  At(0.3, [&] {
    // The state has to be sampled inside the loop, before the stop, because the buttons are back
    // once Video() returns.
    teachDimmed = ui.IsDimmed(Ctl::Para2Teach) && ui.IsDimmed(Ctl::MainRun);
    ui.Click(Ctl::MainStop);
  });
  Video();
  EXPECT_TRUE(teachDimmed);
  ExpectIdle();
}

TEST_F(VideoModeTest, AMissingBlockEndsTheCycleUndrawnAndTheNextCycleStartsAgain) {
  StopAfter(0.01);
  Video();
  // This first run supplies a picture whose draw count is the baseline. The log is then cleared so
  // that the broken cycle stands at its front.
  const int draws = VideoDraws();
  sensor.ClearFrameLog();
  sensor.AddFault({4, sim::FaultKind::Drop});  // line check, blocks 0 and 1, then block 2
  int drawsAtTimeout = -1;
  // The draw count is taken while the time-out message still stands, since the next cycle's line
  // check replaces it and that cycle draws again.
  When([this] { return ui.StatusLine() == "Timeout-RS-232 while reading 64 data-words!"; },
       [&] { drawsAtTimeout = VideoDraws(); });
  StopAfter(2.0);
  Video();
  const Cycle requests = Requests();
  const Cycle broken = {{8, 0}, {9, 0}, {9, 64}, {9, 128}};
  ASSERT_GE(requests.size(), broken.size() + 1);
  EXPECT_TRUE(std::equal(broken.begin(), broken.end(), requests.begin()));
  // With four requests in the broken cycle, index 4 would be (9, 192) if the cycle had gone on; a
  // new line check there shows it was abandoned.
  EXPECT_EQ(requests[broken.size()], (std::pair<int, int>{8, 0})) << "block 3 is not asked for";
  EXPECT_EQ(drawsAtTimeout, draws) << "the previous picture stays";
  EXPECT_GT(VideoDraws(), draws) << "the next cycle draws again";
  ExpectIdle();
  ExpectReceiving();
}

TEST_F(VideoModeTest, StopDuringBlockOneFinishesTheCycle) {
  // The stop is clicked once the request for samples 0 to 63 is the latest in the log, with three
  // blocks still to be asked for. The full cycle is expected all the same.
  When(
      [this] {
        return Requests().back() == std::pair<int, int>{9, 0};
      },
      [this] { ui.Click(Ctl::MainStop); });
  Video();
  EXPECT_EQ(Requests(), FullCycle());
  ExpectIdle();
}

TEST_F(VideoModeTest, ASendDuringABlockIsCarriedOutAndVideoGoesOn) {
  // The click lands while a block reply is awaited, so the send's own exchange runs nested inside
  // that wait. Neither exchange may take the other's reply or run into a time-out.
  When([this] { return Requests().back().first == 9; }, [this] { ui.Click(Ctl::MainSend); });
  StopAfter(1.5);
  Video();
  EXPECT_TRUE(Shown("Transmission successful - Line Ok!"));
  EXPECT_FALSE(Shown("Timeout-RS-232..."));
  EXPECT_FALSE(Shown("Timeout RS232-Line!"));
  EXPECT_GE(VideoDraws(), 4) << "cycles after the send are drawn";
  ExpectIdle();
  ExpectReceiving();
}

TEST_F(VideoModeTest, ABlockStartingNearTheLinesEndFillsOnlyWhatTheLineHas) {
  // The 7s are markers: a block from 250 has room for samples 250 to 255, six of its 64 words, and
  // sample 249 just before it must keep its marker.
  app.Live.VideoLine.fill(7);
  EXPECT_EQ(ReadVideoBlock(app, 250, 0), 1);
  EXPECT_EQ(app.Live.VideoLine[249], 7);
  EXPECT_EQ(sensor.FrameLog().back().Argument(), 250);
  ExpectReceiving();
}

TEST_F(VideoModeTest, NoSensorEndsVideoModeAfterTheLineCheck) {
  sensor.SetSilent(true);
  Video();
  EXPECT_EQ(Requests(), (Cycle{{8, 0}}));
  EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
  ExpectIdle();
}

TEST_F(VideoModeTest, ABlockOfOneHundredAndTwentyNineBytesArrivingByteByByteIsRefused) {
  // 64 words are 128 bytes, so one more makes 129. Reply 1 answers the line check, which makes
  // reply 2 block 0.
  sensor.AddFault({2, sim::FaultKind::Extend, 0, 1});  // block 0, one byte too many
  StopAfter(0.5);
  Video();
  EXPECT_TRUE(Shown("More than 64 data-words !"));
  EXPECT_FALSE(Shown("Timeout-RS-232 while reading 64 data-words!"))
      << "the byte too many does not shift the next block";
  EXPECT_GT(VideoDraws(), 0) << "the next cycles start aligned and draw";
  // The fault hits a single reply, so a second refusal would mean that the surplus byte had leaked
  // into a later block.
  EXPECT_EQ(std::count(ui.StatusHistory().begin(), ui.StatusHistory().end(),
                       std::string("More than 64 data-words !")),
            1);
  ExpectIdle();
  ExpectReceiving();
}

// Without the line's timing a reply comes in all at once, as a USB adapter hands it over.
class VideoModeAllAtOnce : public VideoModeTest {
 protected:
  static sim::Identity Instant() {
    sim::Identity id;
    id.lineTime = false;
    return id;
  }
  VideoModeAllAtOnce() : VideoModeTest(Instant()) {}
};

TEST_F(VideoModeAllAtOnce, ABlockOfOneHundredAndTwentyNineBytesIsRefused) {
  sensor.AddFault({2, sim::FaultKind::Extend, 0, 1});  // block 0
  // Replies take no line time here, so the stop comes after 1 ms to fall in the first cycle. That
  // cycle breaks off at block 0, hence no draw at all; a second cycle would have drawn.
  StopAfter(0.001);
  Video();
  EXPECT_TRUE(Shown("More than 64 data-words !"));
  EXPECT_EQ(VideoDraws(), 0);
  ExpectIdle();
  ExpectReceiving();
}

}  // namespace
}  // namespace kvor::live
