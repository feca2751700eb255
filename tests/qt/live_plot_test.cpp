// The graphs' composed painting (the still part of a graph composed once, the live layer laid
// over it, its traces drawn in one call) against the plain painting of the same graphs: two windows
// shown the same frames must hold the same pixels on the screen, frame after frame, also when the
// axes change.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include "gui/qt/live_plot.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qt/qt_app.h"
#include "support/run_frames.h"

namespace kvor {
namespace {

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
  // Traces apart and rising a step a frame, crossing the y range's top edge when it is 800; then
  // lying on one another, holding their value for a few frames and jumping (level stretches that
  // are drawn as one line).
  struct Case {
    double spread;
    int hold;
  };
  for (const Case c : {Case{90.0, 1}, Case{0.0, 5}}) {
    SCOPED_TRACE(testing::Message() << "spread " << c.spread << ", hold " << c.hold);
    Shown composed;
    Shown plain;
    const auto plots = plain.window.findChildren<gui::LivePlot*>();
    ASSERT_FALSE(plots.isEmpty());
    for (gui::LivePlot* plot : plots) plot->SetComposedPaint(false);
    Settle(100);
    test::RunFrames a(c.spread, c.hold);
    test::RunFrames b(c.spread, c.hold);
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
}

}  // namespace
}  // namespace kvor
