// One measurement frame as the main panel shows it, handed to the Ui in one call
// (Ui::ShowReadout): the numeric displays, the read-back of the power or integration time, the
// LineGraph with its cursors and the object's shadow, the output lights, and in run mode one step
// of the roll graph with the colours and tolerances that step decides. The core makes it from the
// frame and the set on show (live/measurement_display); the Ui only shows it.
#pragma once

#include <optional>
#include <span>
#include <utility>

#include "app/ui.h"

namespace kvor::gui {

// What the display update shows of a frame.
struct ReadoutDisplays {
  int leftEdge = 0;
  int rightEdge = 0;
  int measuredValue = 0;  // pixels (MainMeasuredValue)
  double measuredMm = 0.0;
  // The three analog displays: the value the analog output follows, maximum and minimum.
  int analogDecimals = 0;
  double analog1 = 0.0;
  double analog2 = 0.0;
  double analog3 = 0.0;
  // What the sensor regulates itself: the power (dynamic power), or the integration time in
  // milliseconds (dynamic integration time).
  std::optional<int> power;
  std::optional<double> integrationTimeMs;
  // The LineGraph: the line's pixels, the evaluation window, the position cursor and the
  // object's shadow from x0 to x1 (none without an edge).
  double linePixels = 0.0;
  double evalBegin = 0.0;
  double evalEnd = 0.0;
  double position = 0.0;
  std::optional<std::pair<double, double>> shadow;
  bool out0 = false;
  bool out1 = false;
};

// One step of the roll graph: the history to draw (oldest first) and its y range.
struct ReadoutRoll {
  Graph graph = Graph::RollGraph;
  double yMin = 0.0;
  double yMax = 0.0;
  std::span<const double> history;
  int traces = 0;
  int pointsPerScreen = 0;
  std::span<const Rgb> traceColors;
};

struct Readout {
  using Displays = ReadoutDisplays;
  using Roll = ReadoutRoll;

  std::optional<Displays> displays;
  std::optional<Roll> roll;
  // Colours and values that follow from the frame; none: as they are.
  std::optional<Rgb> measuredMmColor;  // the millimetre display alone
  std::optional<Rgb> measuredColor;    // both measured-value displays (after measuredMmColor)
  std::optional<std::pair<double, double>> tolerancesMm;  // MainUpperTolMm, MainLowerTolMm
  // Para1's four tolerance fields, dimmed while the potentiometer sets the tolerance.
  std::optional<bool> toleranceFieldsDimmed;
};

// A readout through the Ui's single-value operations (values, looks, graphs), in the order the
// displays have always been brought up to date: what every Ui's ShowReadout does, unless it
// draws the same another way.
void ApplyReadout(Ui& ui, const Readout& readout);

}  // namespace kvor::gui
