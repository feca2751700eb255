#include "live/measurement_display.h"

#include <algorithm>
#include <array>

#include "app/readout.h"
#include "gui/dimming.h"
#include "live/display_rules.h"

namespace kvor::live {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Graph;
using gui::Readout;

constexpr std::array<gui::Rgb, kRollTraces> kTraceColors = {
    gui::kDarkGreen, gui::kDarkGreen, gui::kBlack, gui::kRed, gui::kRed, gui::kRed};
constexpr gui::Rgb kNotJudged = gui::kBlack;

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

// The history on `graph`, over the zoomed range while the zoom toggle is pressed.
Readout::Roll HistoryOn(app::App& app, Graph graph, YRange unzoomed, YRange zoomed) {
  const YRange y = app.ui.GetInt(Ctl::MainZoom) != 0 ? zoomed : unzoomed;
  return {.graph = graph,
          .yMin = y.min,
          .yMax = y.max,
          .history = app.Roll.RollHistory,
          .traces = kRollTraces,
          .pointsPerScreen = kRollPointsPerScreen,
          .traceColors = kTraceColors};
}

ToleranceValues TolerancesOf(const ParameterSet& set, const wire::MeasurementRecord& m,
                             bool hasHardwareMode) {
  return PixelTolerances(hasHardwareMode, set.Get(Field::HardwareMode), m.HardwareTolerance,
                         static_cast<std::uint16_t>(set.Get(Field::UpperTolerance)),
                         static_cast<std::uint16_t>(set.Get(Field::LowerTolerance)));
}

std::pair<double, double> TolerancesMm(const ParameterSet& set, ToleranceValues tolerances) {
  const auto slope = wire::Unsigned32(set.Get(Field::UmSlope));
  return {ToleranceMm(tolerances.upper, slope), ToleranceMm(tolerances.lower, slope)};
}

// Layouts A and C: one roll-graph step in pixels.
void PixelRollInto(app::App& app, const ParameterSet& set, bool hasHardwareMode, Readout& r) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  const int pixelCount = app.Profile.pixelCount;
  const ToleranceValues tolerances = TolerancesOf(set, m, hasHardwareMode);
  if (hasHardwareMode) r.tolerancesMm = TolerancesMm(set, tolerances);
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
    r.measuredColor = ToleranceColor(step.outOfTolerance);
  } else {
    // Layout C colours the millimetre display here; the display update colours both.
    r.measuredMmColor = ToleranceColor(step.outOfTolerance);
  }
  r.roll = HistoryOn(app, Graph::RollGraph, {0.0, static_cast<double>(pixelCount)}, step.zoom);
}

// Layout B: one roll-graph step in micrometres, which also sets the working tolerances, bounds
// and range the sensor's frame is judged by.
void MicrometreRollInto(app::App& app, Readout& r) {
  const ParameterSet& set = app.Params.B;
  wire::MeasurementRecord& m = app.Live.Measurement;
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
  r.toleranceFieldsDimmed = !step.tolerancesFromSet;
  app.Roll.UpperToleranceUm = step.tolerances.upper;
  app.Roll.LowerToleranceUm = step.tolerances.lower;
  m.TeachValueUm = set.Get(Field::UmTeach);
  app.Live.RangeMaxMm = step.rangeMaxMm;
  app.Live.RangeMinMm = step.rangeMinMm;
  m.UpperBoundUm = step.upperBoundUm;
  m.LowerBoundUm = step.lowerBoundUm;
  r.tolerancesMm = std::pair{step.tolerances.upper / 1000.0, step.tolerances.lower / 1000.0};

  PushSample(app, step.sample);
  // Neither red nor green when not judged: there is no band anybody knows.
  r.measuredColor = step.judged ? ToleranceColor(step.outOfTolerance) : kNotJudged;
  r.roll = HistoryOn(
      app, Graph::RollGraphMm,
      {static_cast<double>(app.Live.RangeMinMm), static_cast<double>(app.Live.RangeMaxMm)},
      step.zoomMm);
}

// What the display updates of all layouts share: read-back, LineGraph and output lights.
void LineAndOutputs(const app::App& app, const ParameterSet& set, CursorRule rule,
                    Readout::Displays& d) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  const int pixelCount = app.Profile.pixelCount;

  switch (set.Get(Field::PowerMode)) {
    case gui::kPowerDynamic:
      d.power = m.ActualPower;
      break;
    case gui::kPowerDynamicIntegrationTime:
      d.integrationTimeMs = m.ActualIntegrationTime / 1000.0;
      break;
    default:
      break;
  }

  const int position = CursorPosition(set.Get(Field::EvalMode), static_cast<int>(app.Profile.type),
                                      m.LeftEdge, m.RightEdge, rule);
  d.linePixels = pixelCount;
  d.evalBegin = set.Get(Field::EvalBegin);
  d.evalEnd = set.Get(Field::EvalEnd);
  d.position = ClampCursor(position, app.Live.EvalPixelMin, app.Live.EvalPixelMax, pixelCount);
  if (const auto shadow = ShadowOf(m.EdgeCount, m.LeftEdge, m.RightEdge, m.EdgeSideValue1,
                                   m.EdgeSideValue2, app.Live.EvalPixelMax)) {
    d.shadow = std::pair{shadow->x0, shadow->x1};
  }
  const OutputLights lights = OutputLightsOf(m.OutputState);
  d.out0 = lights.out0;
  d.out1 = lights.out1;
}

void AnalogDisplays(int places, int analogOutMode, double measured, double maximum, double minimum,
                    Readout::Displays& d) {
  d.analogDecimals = places;
  d.analog1 = AnalogDisplayValue(analogOutMode, measured, maximum, minimum);
  d.analog2 = maximum;
  d.analog3 = minimum;
}

// Layouts A and C: the displays in pixels, coloured by the set's band.
void PixelDisplays(const app::App& app, const ParameterSet& set, bool layoutC, Readout& r) {
  const wire::MeasurementRecord& m = app.Live.Measurement;
  Readout::Displays& d = r.displays.emplace();
  d.leftEdge = m.LeftEdge;
  d.rightEdge = m.RightEdge;
  d.measuredValue = m.MeasuredValue;
  AnalogDisplays(0, set.Get(Field::AnalogOutMode), m.MeasuredValue, m.MaximumValue, m.MinimumValue,
                 d);
  d.measuredMm = m.MeasuredValueUm / 1000.0;

  const ToleranceValues tolerances = TolerancesOf(set, m, !layoutC);
  r.tolerancesMm = TolerancesMm(set, tolerances);
  r.measuredColor = ToleranceColor(
      PixelDisplayOutOfTolerance(static_cast<std::uint16_t>(set.Get(Field::TeachValue)), tolerances,
                                 m.MeasuredValue, layoutC, app.Profile.pixelCount));
  LineAndOutputs(app, set,
                 layoutC ? CursorRule::AngledSensorTakesMiddle : CursorRule::EdgeSensorTakesEdges,
                 d);
}

// Layout B: millimetres; the colour and tolerances are the roll graph's.
void MicrometreDisplays(const app::App& app, Readout& r) {
  const ParameterSet& set = app.Params.B;
  const wire::MeasurementRecord& m = app.Live.Measurement;
  Readout::Displays& d = r.displays.emplace();
  d.leftEdge = m.LeftEdge;
  d.rightEdge = m.RightEdge;
  d.measuredValue = m.MeasuredValue;
  AnalogDisplays(1, set.Get(Field::AnalogOutMode), m.MeasuredValueUm / 1000.0,
                 m.MaximumValueUm / 1000.0, m.MinimumValueUm / 1000.0, d);
  d.measuredMm = m.MeasuredValueUm / 1000.0;
  LineAndOutputs(app, set, CursorRule::EdgeSensorTakesEdges, d);
}

void RollStep(app::App& app, Layout layout, Readout& r) {
  if (layout == Layout::B) {
    MicrometreRollInto(app, r);
  } else {
    PixelRollInto(app, app.Params.SetOf(layout), layout == Layout::A, r);
  }
}

void Displays(const app::App& app, Layout layout, Readout& r) {
  if (layout == Layout::B) {
    MicrometreDisplays(app, r);
  } else {
    PixelDisplays(app, app.Params.SetOf(layout), layout == Layout::C, r);
  }
}

}  // namespace

void RollGraphOf(app::App& app, Layout layout) {
  Readout r;
  RollStep(app, layout, r);
  app.ui.ShowReadout(r);
}

void ShowMeasurementOf(app::App& app, Layout layout) {
  Readout r;
  Displays(app, layout, r);
  app.ui.ShowReadout(r);
}

void RollGraphA(app::App& app) {
  RollGraphOf(app, Layout::A);
}
void RollGraphB(app::App& app) {
  RollGraphOf(app, Layout::B);
}
void RollGraphC(app::App& app) {
  RollGraphOf(app, Layout::C);
}
void ShowMeasurementA(app::App& app) {
  ShowMeasurementOf(app, Layout::A);
}
void ShowMeasurementB(app::App& app) {
  ShowMeasurementOf(app, Layout::B);
}
void ShowMeasurementC(app::App& app) {
  ShowMeasurementOf(app, Layout::C);
}

void ReportUnknownMeasuringRange(app::App& app) {
  if (app.Profile.layout != Layout::B || MeasuringRangeKnown(app.Roll.RollRangeSpanUm)) {
    return;
  }
  app::ShowOnStatusLine(app, kUnknownMeasuringRangeText);
}

void ShowRunFrame(app::App& app) {
  app::ShowValuesStale(app, false);
  // The roll graph's step first, then the displays: one readout, one call.
  Readout r;
  RollStep(app, app.Profile.layout, r);
  Displays(app, app.Profile.layout, r);
  app.ui.ShowReadout(r);
}

}  // namespace kvor::live
