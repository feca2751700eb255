// What the run-mode and video-mode tests share: a connected sensor whose object stands still at
// pixel 400, actions scheduled on the virtual clock, and the state both modes leave behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "gui/ring_items.h"
#include "support/rig.h"

namespace kvor::test {

class LiveFixture : public LinkFixture {
 protected:
  explicit LiveFixture(sim::Identity id = {}) : LinkFixture(std::move(id)) {}
  void SetUp() override {
    gui::InitRingItems(ui);
    ASSERT_TRUE(Connect(FrameLog::Clear));
    ASSERT_FALSE(ui.IsDimmed(gui::Ctl::MainRun)) << ui.StatusLine();
    sensor.SetEdgeMotion({400.0, 0.0, 8.0});
  }
  void At(double afterStart, std::function<void()> action) {
    pump.At(pump.Timer() + afterStart, std::move(action));
  }
  void StopAfter(double seconds) {
    At(seconds, [this] { ui.Click(gui::Ctl::MainStop); });
  }
  bool Shown(const std::string& text) const {
    const auto& h = ui.StatusHistory();
    return std::find(h.begin(), h.end(), text) != h.end();
  }
  // The loop has ended and the buttons that start one are back.
  void ExpectIdle() {
    EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
    EXPECT_FALSE(ui.IsDimmed(gui::Ctl::MainRun));
    EXPECT_FALSE(ui.IsDimmed(gui::Ctl::MainVideo));
    EXPECT_FALSE(ui.IsDimmed(gui::Ctl::Para2Teach));
  }
};

}  // namespace kvor::test
