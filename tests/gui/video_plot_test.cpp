/*
 * Checks what the video and trigger graphs are given to draw: the number, order, colour and style
 * of the lines, their data and the trigger graph's axes. The fixture fills sample, threshold and x
 * arrays, a test passes them to a plot function, and ExpectLines compares the graph recorded by
 * the fake ui. Drawing twice must delete the old picture instead of adding to it.
 */
#include "gui/video_plot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/rig.h"

namespace kvor::gui {
namespace {

class VideoPlot : public test::LinkFixture {
 protected:
  VideoPlot() : LinkFixture(test::Start::Bare) {
    for (int i = 0; i < 256; ++i) {
      // The ramp makes samples distinguishable, such as 7 * 100 = 700 at x 800, and the last one
      // is the largest 16-bit value, which would turn negative if it were read as signed.
      samples[i] = static_cast<std::uint16_t>(i == 255 ? 65535 : 7 * i);
      threshold[i] = 640;
      x[i] = 8.0 * i;
    }
  }

  std::array<std::uint16_t, 256> samples{};
  std::array<std::uint16_t, 256> threshold{};
  std::array<double, 256> x{};
};

struct Line {
  gui::Rgb color;
  LineStyle style;
  double first;  // y of the first point
  double last;   // y of the last point
};

// The order of lines is the order of plotting. The size checks come before the element accesses
// because front, back and the index need existing elements. Exact comparison of doubles works here
// since the expected values are whole numbers.
void ExpectLines(const test::FakeUi::GraphState& graph, const std::array<double, 256>& x,
                 std::initializer_list<Line> lines) {
  ASSERT_EQ(graph.plots.size(), lines.size());
  int n = 0;
  for (const Line& line : lines) {
    SCOPED_TRACE(n);
    const auto& plot = graph.plots[n++];
    EXPECT_EQ(plot.color, line.color);
    EXPECT_EQ(plot.style, line.style);
    ASSERT_EQ(plot.x.size(), 256u);
    ASSERT_EQ(plot.y.size(), 256u);
    EXPECT_EQ(plot.x.front(), x.front());
    EXPECT_EQ(plot.x.back(), x.back());
    EXPECT_EQ(plot.y.front(), line.first);
    EXPECT_EQ(plot.y.back(), line.last);
  }
}

TEST_F(VideoPlot, VideoGraphShowsTheLineInRedAndTheThresholdInDarkGreen) {
  PlotVideoGraph(app, samples, threshold, x);
  const auto& graph = ui.GraphOf(Graph::VideoGraph);
  EXPECT_EQ(graph.deletes, 1);
  ExpectLines(
      graph, x,
      {{0xFF0000, LineStyle::Solid, 0.0, 65535.0}, {0x008000, LineStyle::Solid, 640.0, 640.0}});
  EXPECT_EQ(graph.plots[0].y[100], 700.0);
  EXPECT_EQ(graph.plots[0].x[100], 800.0);
}

TEST_F(VideoPlot, VideoGraphReplacesItsPreviousPicture) {
  PlotVideoGraph(app, samples, threshold, x);
  samples.fill(9);
  PlotVideoGraph(app, samples, threshold, x);
  const auto& graph = ui.GraphOf(Graph::VideoGraph);
  EXPECT_EQ(graph.deletes, 2);
  // Two lines, not four: the first picture is gone, and the 9 shows that the second call read the
  // new samples.
  ASSERT_EQ(graph.plots.size(), 2u);
  EXPECT_EQ(graph.plots[0].y[100], 9.0);
  EXPECT_EQ(ui.GraphOf(Graph::TriggerGraph).draws, 0);
}

TEST_F(VideoPlot, TriggerGraphShowsTriggerThresholdBoundsAndADashedTeachLine) {
  app.Live.Lines.TriggerThresholdLine.fill(300);
  // Beyond 16 bits, as the -500 below is beneath zero, so the bounds must reach the graph without
  // being cut to the range of a sample.
  app.Live.Lines.UpperBoundLine.fill(2000000);
  app.Live.Lines.LowerBoundLine.fill(-500);
  app.Live.Lines.TeachLine.fill(1234);
  PlotTriggerGraph(app, samples, x);
  const auto& graph = ui.GraphOf(Graph::TriggerGraph);
  EXPECT_EQ(graph.deletes, 1);
  ExpectLines(graph, x,
              {{0xFF0000, LineStyle::Solid, 0.0, 65535.0},
               {0x808080, LineStyle::Solid, 300.0, 300.0},
               {0x008000, LineStyle::Solid, 2000000.0, 2000000.0},
               {0x008000, LineStyle::Solid, -500.0, -500.0},
               {0x000000, LineStyle::Dashed, 1234.0, 1234.0}});
  EXPECT_EQ(ui.GraphOf(Graph::VideoGraph).draws, 0);
}

// Drawn over the sample index 0..255, every sample is in view; the y axis reaches the video full
// scale of the sensor, 1024 for a 10-bit one.
TEST_F(VideoPlot, TriggerGraphAxesShowEverySampleUpToTheVideoFullScale) {
  std::array<double, 256> index{};
  for (int i = 0; i < 256; ++i) index[i] = i;
  // The same app draws three times, so the y axis has to follow videoMax on each call and not keep
  // the first range.
  for (const int videoMax : {255, 256, 1024}) {
    SCOPED_TRACE(videoMax);
    app.Profile.videoMax = videoMax;
    PlotTriggerGraph(app, samples, index);
    const auto& graph = ui.GraphOf(Graph::TriggerGraph);
    EXPECT_EQ(graph.xMin, 0.0);
    EXPECT_EQ(graph.xMax, 255.0);
    EXPECT_EQ(graph.yMin, 0.0);
    EXPECT_EQ(graph.yMax, videoMax);
  }
}

TEST_F(VideoPlot, TriggerGraphReplacesItsPreviousPicture) {
  PlotTriggerGraph(app, samples, x);
  PlotTriggerGraph(app, samples, x);
  EXPECT_EQ(ui.GraphOf(Graph::TriggerGraph).deletes, 2);
  EXPECT_EQ(ui.GraphOf(Graph::TriggerGraph).plots.size(), 5u);
}

}  // namespace
}  // namespace kvor::gui
