#include "gui/video_plot.h"

#include <algorithm>

namespace kvor::gui {

namespace {

using Doubles = std::array<double, wire::kLinePoints>;

// The graphs take doubles; one fixed buffer per call is refilled for each line, so drawing costs
// no allocation of ours.
template <typename T>
const Doubles& AsDoubles(const std::array<T, wire::kLinePoints>& values, Doubles& out) {
  std::ranges::transform(values, out.begin(), [](T v) { return static_cast<double>(v); });
  return out;
}

}  // namespace

void PlotVideoGraph(app::App& app, const std::array<std::uint16_t, 256>& samples,
                    const std::array<std::uint16_t, 256>& thresholdLine,
                    const std::array<double, 256>& xPositions) {
  constexpr gui::Graph kGraph = gui::Graph::VideoGraph;
  gui::Ui& ui = app.ui;
  Doubles y;
  ui.DeletePlots(kGraph);
  ui.PlotXY(kGraph, xPositions, AsDoubles(samples, y), gui::kRed, gui::LineStyle::Solid);
  ui.PlotXY(kGraph, xPositions, AsDoubles(thresholdLine, y), gui::kDarkGreen,
            gui::LineStyle::Solid);
}

void PlotTriggerGraph(app::App& app, const std::array<std::uint16_t, 256>& samples,
                      const std::array<double, 256>& xPositions) {
  constexpr gui::Graph kGraph = gui::Graph::TriggerGraph;
  gui::Ui& ui = app.ui;
  const wire::ThresholdLines& lines = app.Live.Lines;
  Doubles y;
  // Every sample drawn is in view, up to the sensor's video full scale.
  const auto [xMin, xMax] = std::ranges::minmax(xPositions);
  ui.SetXRange(kGraph, xMin, xMax);
  ui.SetYRange(kGraph, 0.0, app.Profile.videoMax);
  ui.DeletePlots(kGraph);
  ui.PlotXY(kGraph, xPositions, AsDoubles(samples, y), gui::kRed, gui::LineStyle::Solid);
  ui.PlotXY(kGraph, xPositions, AsDoubles(lines.TriggerThresholdLine, y), gui::kGrey,
            gui::LineStyle::Solid);
  ui.PlotXY(kGraph, xPositions, AsDoubles(lines.UpperBoundLine, y), gui::kDarkGreen,
            gui::LineStyle::Solid);
  ui.PlotXY(kGraph, xPositions, AsDoubles(lines.LowerBoundLine, y), gui::kDarkGreen,
            gui::LineStyle::Solid);
  ui.PlotXY(kGraph, xPositions, AsDoubles(lines.TeachLine, y), gui::kBlack, gui::LineStyle::Dashed);
}

}  // namespace kvor::gui
