// Run mode's frames as the window is shown them, made up without a sensor: every display changes,
// the line graph's shadow and position cursor move, the roll graph takes a step of six traces
// (`traceSpread` apart, rising a step a frame or holding and jumping), the output lights and the
// measured value's colour follow the value.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/readout.h"

namespace kvor::test {

class RunFrames {
 public:
  // `hold`: frames in a row with the same value (a level stretch of every trace), after which the
  // value jumps.
  explicit RunFrames(double traceSpread = 0.0, int hold = 1) : spread_(traceSpread), hold_(hold) {}

  gui::Readout Next(double yMax = 1024.0) {
    ++frame_;
    const int value = hold_ <= 1 ? 400 + frame_ % 200 : 400 + (frame_ / hold_ * 37) % 200;
    std::move(history_.begin() + 6, history_.end(), history_.begin());
    for (int t = 0; t < 6; ++t) {
      history_[history_.size() - 6 + static_cast<std::size_t>(t)] = value + spread_ * (t - 2);
    }
    gui::Readout r;
    gui::Readout::Displays& d = r.displays.emplace();
    d.leftEdge = value - 30;
    d.rightEdge = value + 30;
    d.measuredValue = value;
    d.measuredMm = value / 100.0;
    d.analogDecimals = 3;
    d.analog1 = value / 1000.0;
    d.analog2 = value / 900.0;
    d.analog3 = value / 1100.0;
    d.linePixels = 1024;
    d.evalBegin = 10;
    d.evalEnd = 1000;
    d.position = value;
    d.shadow = std::pair<double, double>{value - 30.0, value + 30.0};
    d.out0 = value > 500;
    d.out1 = value < 450;
    r.roll = gui::Readout::Roll{gui::Graph::RollGraph, 0.0, yMax, history_, 6, 101, colors_};
    r.measuredColor = value > 550 ? gui::kRed : gui::kDarkGreen;
    return r;
  }

 private:
  double spread_;
  int hold_;
  int frame_ = 0;
  std::vector<double> history_ = std::vector<double>(600, 500.0);
  std::array<gui::Rgb, 6> colors_ = {gui::kDarkGreen, gui::kDarkGreen, gui::kBlack,
                                     gui::kRed,       gui::kRed,       gui::kRed};
};

}  // namespace kvor::test
