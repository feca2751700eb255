#include "live/measurement_display.h"

#include <algorithm>
#include <array>

#include "gui/dimming.h"
#include "live/display_rules.h"

namespace kvor::live {

using wire::Field;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Graph;

constexpr std::array<gui::Rgb, kRollTraces> kTraceColors = {
    gui::kDarkGreen, gui::kDarkGreen, gui::kBlack, gui::kRed, gui::kRed, gui::kRed};
constexpr gui::Rgb kNotJudged = gui::kBlack;
constexpr double kCursorY = 0.75;
constexpr double kShadowBottom = 0.25;
constexpr double kShadowTop = 1.0;
constexpr Ctl kAnalogDisplays[] = {Ctl::MainAnalog1, Ctl::MainAnalog2, Ctl::MainAnalog3};

gui::Rgb ToleranceColor(bool outOfTolerance) {
  return outOfTolerance ? gui::kRed : gui::kDarkGreen;
}

// The oldest sample leaves the history, the newest takes the last six places.
void PushSample(app::App& app, const std::array<double, kRollTraces>& sample) {
  auto& history = app.Roll.RollHistory;
  std::move(history.begin() + kRollTraces, history.end(), history.begin());
  std::copy(sample.begin(), sample.end(), history.end() - kRollTraces);
  app.Roll.RollSamples =
      std::min(app.Roll.RollSamples + 1, static_cast<int>(history.size()) / kRollTraces);
}

void DrawHistory(app::App& app, Graph graph, YRange unzoomed, YRange zoomed) {
  const bool zoom = app.ui.GetInt(Ctl::MainZoom) != 0;
  const YRange y = zoom ? zoomed : unzoomed;
  app.ui.SetYRange(graph, y.min, y.max);
  app.ui.PlotStripChart(graph, app.Roll.RollHistory, kRollTraces, kRollPointsPerScreen,
                        kTraceColors);
}

void ColorMeasured(gui::Ui& ui, bool outOfTolerance) {
  ui.SetTextColor(Ctl::MainMeasuredMm, ToleranceColor(outOfTolerance));
  ui.SetTextColor(Ctl::MainMeasuredValue, ToleranceColor(outOfTolerance));
}

ToleranceValues TolerancesOf(const ParameterSet& set, const wire::MeasurementRecord& m,
                             bool hasHardwareMode) {
  return PixelTolerances(hasHardwareMode, set.Get(Field::HardwareMode), m.HardwareTolerance,
                         static_cast<std::uint16_t>(set.Get(Field::UpperTolerance)),
                         static_cast<std::uint16_t>(set.Get(Field::LowerTolerance)));
}

void ShowTolerancesMm(gui::Ui& ui, const ParameterSet& set, ToleranceValues tolerances) {
  const auto slope = wire::Unsigned32(set.Get(Field::UmSlope));
  ui.SetReal(Ctl::MainUpperTolMm, ToleranceMm(tolerances.upper, slope));
  ui.SetReal(Ctl::MainLowerTolMm, ToleranceMm(tolerances.lower, slope));
}

// Layouts A and C: one roll-graph step in pixels.
void PixelRollGraph(app::App& app, const ParameterSet& set, bool hasHardwareMode) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  gui::Ui& ui = app.ui;
  const int pixelCount = app.Profile.pixelCount;
  const ToleranceValues tolerances = TolerancesOf(set, m, hasHardwareMode);
  if (hasHardwareMode) ShowTolerancesMm(ui, set, tolerances);
  const PixelRollStep step =
      PixelRoll({.teach = static_cast<std::uint16_t>(set.Get(Field::TeachValue)),
                 .tolerances = tolerances,
                 .measured = m.MeasuredValue,
                 .maximum = m.MaximumValue,
                 .minimum = m.MinimumValue,
                 .analogOutMode = set.Get(Field::AnalogOutMode),
                 .pixelCount = pixelCount});
  PushSample(app, step.sample);
  if (hasHardwareMode) {
    ColorMeasured(ui, step.outOfTolerance);
  } else {
    // Layout C colours the millimetre display here; the display update colours both.
    ui.SetTextColor(Ctl::MainMeasuredMm, ToleranceColor(step.outOfTolerance));
  }
  DrawHistory(app, Graph::RollGraph, {0.0, static_cast<double>(pixelCount)}, step.zoom);
}

// What the display updates of all layouts share: read-back, LineGraph and output lights.
void ShowLineAndOutputs(app::App& app, const ParameterSet& set, CursorRule rule) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  gui::Ui& ui = app.ui;
  const int pixelCount = app.Profile.pixelCount;

  switch (set.Get(Field::PowerMode)) {
    case gui::kPowerDynamic:
      ui.SetInt(Ctl::Para2Power, m.ActualPower);
      break;
    case gui::kPowerDynamicIntegrationTime:
      ui.SetReal(Ctl::Para2IntegrationTime, m.ActualIntegrationTime / 1000.0);
      break;
    default:
      break;
  }

  const int position = CursorPosition(set.Get(Field::EvalMode), static_cast<int>(app.Profile.type),
                                      m.LeftEdge, m.RightEdge, rule);
  ui.SetXRange(Graph::LineGraph, 1.0, pixelCount);
  ui.SetCursor(Graph::LineGraph, gui::kEvalBeginCursor, set.Get(Field::EvalBegin), kCursorY);
  ui.SetCursor(Graph::LineGraph, gui::kEvalEndCursor, set.Get(Field::EvalEnd), kCursorY);
  ui.DeletePlots(Graph::LineGraph);
  ui.SetCursor(Graph::LineGraph, gui::kTeachCursor,
               ClampCursor(position, app.Live.EvalPixelMin, app.Live.EvalPixelMax, pixelCount),
               kCursorY);
  if (const auto shadow = ShadowOf(m.EdgeCount, m.LeftEdge, m.RightEdge, m.EdgeSideValue1,
                                   m.EdgeSideValue2, app.Live.EvalPixelMax)) {
    ui.PlotRectangle(Graph::LineGraph, shadow->x0, kShadowBottom, shadow->x1, kShadowTop, gui::kRed,
                     gui::kRed);
  }

  const OutputLights lights = OutputLightsOf(m.OutputState);
  ui.SetInt(Ctl::MainOut0, lights.out0 ? 1 : 0);
  ui.SetInt(Ctl::MainOut1, lights.out1 ? 1 : 0);
}

void ShowAnalogDisplays(gui::Ui& ui, int places, int analogOutMode, double measured, double maximum,
                        double minimum) {
  for (Ctl c : kAnalogDisplays) ui.SetDecimals(c, places);
  ui.SetReal(Ctl::MainAnalog1, AnalogDisplayValue(analogOutMode, measured, maximum, minimum));
  ui.SetReal(Ctl::MainAnalog2, maximum);
  ui.SetReal(Ctl::MainAnalog3, minimum);
}

// Layouts A and C.
void ShowPixelMeasurement(app::App& app, const ParameterSet& set, bool layoutC) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  gui::Ui& ui = app.ui;
  ui.SetInt(Ctl::MainLeftEdge, m.LeftEdge);
  ui.SetInt(Ctl::MainRightEdge, m.RightEdge);
  if (!layoutC) ui.SetInt(Ctl::MainMeasuredValue, m.MeasuredValue);
  ShowAnalogDisplays(ui, 0, set.Get(Field::AnalogOutMode), m.MeasuredValue, m.MaximumValue,
                     m.MinimumValue);

  const ToleranceValues tolerances = TolerancesOf(set, m, !layoutC);
  ui.SetReal(Ctl::MainMeasuredMm, m.MeasuredValueUm / 1000.0);
  ShowTolerancesMm(ui, set, tolerances);
  ColorMeasured(
      ui, PixelDisplayOutOfTolerance(static_cast<std::uint16_t>(set.Get(Field::TeachValue)),
                                     tolerances, m.MeasuredValue, layoutC, app.Profile.pixelCount));
  if (layoutC) ui.SetInt(Ctl::MainMeasuredValue, m.MeasuredValue);

  ShowLineAndOutputs(
      app, set, layoutC ? CursorRule::AngledSensorTakesMiddle : CursorRule::EdgeSensorTakesEdges);
}

void MicrometreRollGraph(app::App& app) {
  const ParameterSet& set = app.Params.B;
  wire::MeasurementRecord& m = app.Live.Measurement;
  gui::Ui& ui = app.ui;
  const MicrometreRollStep step =
      MicrometreRoll({.hardwareMode = set.Get(Field::HardwareMode),
                      .hardwareTolerance = m.HardwareTolerance,
                      .teachUm = set.Get(Field::UmTeach),
                      .toleranceHighUm = set.Get(Field::UmToleranceHigh),
                      .toleranceLowUm = set.Get(Field::UmToleranceLow),
                      .rangeStartUm = app.Roll.RollRangeStartUm,
                      .rangeSpanUm = app.Roll.RollRangeSpanUm,
                      .measuredUm = m.MeasuredValueUm,
                      .maximumUm = m.MaximumValueUm,
                      .minimumUm = m.MinimumValueUm,
                      .analogOutMode = set.Get(Field::AnalogOutMode),
                      .pixelCount = app.Profile.pixelCount});
  // The potentiometer sets the tolerance: the typed ones mean nothing meanwhile.
  gui::SetToleranceFieldsDimmed(ui, !step.tolerancesFromSet);
  app.Roll.UpperToleranceUm = step.tolerances.upper;
  app.Roll.LowerToleranceUm = step.tolerances.lower;
  m.TeachValueUm = set.Get(Field::UmTeach);
  app.Live.RangeMaxMm = step.rangeMaxMm;
  app.Live.RangeMinMm = step.rangeMinMm;
  m.UpperBoundUm = step.upperBoundUm;
  m.LowerBoundUm = step.lowerBoundUm;
  ui.SetReal(Ctl::MainUpperTolMm, step.tolerances.upper / 1000.0);
  ui.SetReal(Ctl::MainLowerTolMm, step.tolerances.lower / 1000.0);

  PushSample(app, step.sample);
  if (step.judged) {
    ColorMeasured(ui, step.outOfTolerance);
  } else {
    // Neither red nor green: the value is not judged against a band nobody knows.
    ui.SetTextColor(Ctl::MainMeasuredMm, kNotJudged);
    ui.SetTextColor(Ctl::MainMeasuredValue, kNotJudged);
  }
  DrawHistory(app, Graph::RollGraphMm,
              {static_cast<double>(app.Live.RangeMinMm), static_cast<double>(app.Live.RangeMaxMm)},
              step.zoomMm);
}

void ShowMicrometreMeasurement(app::App& app) {
  const ParameterSet& set = app.Params.B;
  const wire::MeasurementRecord& m = app.Live.Measurement;
  gui::Ui& ui = app.ui;
  ui.SetInt(Ctl::MainLeftEdge, m.LeftEdge);
  ui.SetInt(Ctl::MainRightEdge, m.RightEdge);
  ui.SetInt(Ctl::MainMeasuredValue, m.MeasuredValue);
  ShowAnalogDisplays(ui, 1, set.Get(Field::AnalogOutMode), m.MeasuredValueUm / 1000.0,
                     m.MaximumValueUm / 1000.0, m.MinimumValueUm / 1000.0);
  ui.SetReal(Ctl::MainMeasuredMm, m.MeasuredValueUm / 1000.0);
  ShowLineAndOutputs(app, set, CursorRule::EdgeSensorTakesEdges);
}

}  // namespace

void RollGraphOf(app::App& app, wire::Layout layout) {
  if (layout == wire::Layout::B) {
    MicrometreRollGraph(app);
  } else {
    PixelRollGraph(app, app.Params.SetOf(layout), layout == wire::Layout::A);
  }
}

void ShowMeasurementOf(app::App& app, wire::Layout layout) {
  if (layout == wire::Layout::B) {
    ShowMicrometreMeasurement(app);
  } else {
    ShowPixelMeasurement(app, app.Params.SetOf(layout), layout == wire::Layout::C);
  }
}

void RollGraphA(app::App& app) {
  RollGraphOf(app, wire::Layout::A);
}
void RollGraphB(app::App& app) {
  RollGraphOf(app, wire::Layout::B);
}
void RollGraphC(app::App& app) {
  RollGraphOf(app, wire::Layout::C);
}
void ShowMeasurementA(app::App& app) {
  ShowMeasurementOf(app, wire::Layout::A);
}
void ShowMeasurementB(app::App& app) {
  ShowMeasurementOf(app, wire::Layout::B);
}
void ShowMeasurementC(app::App& app) {
  ShowMeasurementOf(app, wire::Layout::C);
}

void ReportUnknownMeasuringRange(app::App& app) {
  if (app.Profile.layout != wire::Layout::B || MeasuringRangeKnown(app.Roll.RollRangeSpanUm)) {
    return;
  }
  app::ShowOnStatusLine(app, kUnknownMeasuringRangeText);
}

void ShowRunFrame(app::App& app) {
  app::ShowValuesStale(app, false);
  RollGraphOf(app, app.Profile.layout);
  ShowMeasurementOf(app, app.Profile.layout);
}

}  // namespace kvor::live
