// The graphs' composed painting (the still part of a graph composed once, the live layer laid
// over it, its traces drawn in one call) against the plain painting of the same graphs: two windows
// shown the same frames must hold the same pixels on the screen, frame after frame, also when the
// axes change.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/readout.h"
#include "gui/qt/live_plot.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qt/qt_app.h"

namespace kvor {
namespace {

// Run mode's frames: the displays, the line graph's shadow and cursors, a roll graph whose six
// traces lie apart and cross its y range's edges.
class Frames {
 public:
  gui::Readout Next(double yMax) {
    ++frame_;
    const int value = 300 + (frame_ * 37) % 500;
    std::move(history_.begin() + 6, history_.end(), history_.begin());
    for (int t = 0; t < 6; ++t) {
      history_[history_.size() - 6 + static_cast<std::size_t>(t)] = value + 90.0 * (t - 2);
    }
    gui::Readout r;
    gui::Readout::Displays& d = r.displays.emplace();
    d.leftEdge = value - 30;
    d.rightEdge = value + 30;
    d.measuredValue = value;
    d.measuredMm = value / 100.0;
    d.analogDecimals = 3;
    d.analog1 = value / 1000.0;
    d.linePixels = 1024;
    d.evalBegin = 10 + frame_;
    d.evalEnd = 1000 - frame_;
    d.position = value;
    d.shadow = std::pair<double, double>{value - 60.0, value + 60.0};
    d.out0 = value > 500;
    r.roll = gui::Readout::Roll{gui::Graph::RollGraph, 0.0, yMax, history_, 6, 101, colors_};
    r.measuredColor = value > 550 ? gui::kRed : gui::kDarkGreen;
    return r;
  }

 private:
  int frame_ = 0;
  std::vector<double> history_ = std::vector<double>(600, 500.0);
  std::array<gui::Rgb, 6> colors_ = {gui::kDarkGreen, 0x0000FF,    gui::kBlack,
                                     gui::kRed,       gui::kGreen, gui::kDarkGreen};
};

struct Shown {
  Shown() {
    window.show();
    ui.onEvent = [](gui::Ctl, gui::Event) {};
  }
  QImage OnScreen() { return window.screen()->grabWindow(window.winId()).toImage(); }
  gui::MainWindow window;
  gui::QtUi ui{window.Panels()};
};

void Settle(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QCoreApplication::processEvents();
}

TEST(LivePlot, ComposedPaintingPutsTheSamePixelsOnTheScreenAsThePlainOne) {
  test::QtApp();
  Shown composed;
  Shown plain;
  const auto plots = plain.window.findChildren<gui::LivePlot*>();
  ASSERT_FALSE(plots.isEmpty());
  for (gui::LivePlot* plot : plots) plot->SetComposedPaint(false);
  Settle(100);
  Frames a;
  Frames b;
  // A frame at a time, with the windows painting in between; the y range changes twice.
  const double ranges[] = {1024, 1024, 1024, 800, 800, 1024, 1024, 1024};
  int frame = 0;
  for (const double yMax : ranges) {
    for (int i = 0; i < 4; ++i) {
      composed.ui.ShowReadout(a.Next(yMax));
      plain.ui.ShowReadout(b.Next(yMax));
      Settle(i == 3 ? 80 : 5);
    }
    const QImage shot = composed.OnScreen();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot, plain.OnScreen()) << "after frame " << (frame += 4);
  }
  // What a picture of the window reads is the same too.
  EXPECT_EQ(composed.window.grab().toImage(), plain.window.grab().toImage());
}

}  // namespace
}  // namespace kvor
