#include "app/readout.h"

namespace kvor::gui {

namespace {

constexpr double kCursorY = 0.75;
constexpr double kShadowBottom = 0.25;
constexpr double kShadowTop = 1.0;
constexpr Ctl kAnalogDisplays[] = {Ctl::MainAnalog1, Ctl::MainAnalog2, Ctl::MainAnalog3};
constexpr Ctl kToleranceFields[] = {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx,
                                    Ctl::Para1UpperTolMm, Ctl::Para1LowerTolMm};

void ShowDisplays(Ui& ui, const Readout::Displays& d) {
  ui.SetInt(Ctl::MainLeftEdge, d.leftEdge);
  ui.SetInt(Ctl::MainRightEdge, d.rightEdge);
  ui.SetInt(Ctl::MainMeasuredValue, d.measuredValue);
  for (Ctl c : kAnalogDisplays) ui.SetDecimals(c, d.analogDecimals);
  ui.SetReal(Ctl::MainAnalog1, d.analog1);
  ui.SetReal(Ctl::MainAnalog2, d.analog2);
  ui.SetReal(Ctl::MainAnalog3, d.analog3);
  ui.SetReal(Ctl::MainMeasuredMm, d.measuredMm);
  if (d.power) ui.SetInt(Ctl::Para2Power, *d.power);
  if (d.integrationTimeMs) ui.SetReal(Ctl::Para2IntegrationTime, *d.integrationTimeMs);

  ui.SetXRange(Graph::LineGraph, 1.0, d.linePixels);
  ui.SetCursor(Graph::LineGraph, kEvalBeginCursor, d.evalBegin, kCursorY);
  ui.SetCursor(Graph::LineGraph, kEvalEndCursor, d.evalEnd, kCursorY);
  ui.DeletePlots(Graph::LineGraph);
  ui.SetCursor(Graph::LineGraph, kTeachCursor, d.position, kCursorY);
  if (d.shadow) {
    ui.PlotRectangle(Graph::LineGraph, d.shadow->first, kShadowBottom, d.shadow->second, kShadowTop,
                     kRed, kRed);
  }
  ui.SetInt(Ctl::MainOut0, d.out0 ? 1 : 0);
  ui.SetInt(Ctl::MainOut1, d.out1 ? 1 : 0);
}

}  // namespace

void ApplyReadout(Ui& ui, const Readout& r) {
  if (r.toleranceFieldsDimmed) {
    for (Ctl c : kToleranceFields) ui.SetDimmed(c, *r.toleranceFieldsDimmed);
  }
  if (r.tolerancesMm) {
    ui.SetReal(Ctl::MainUpperTolMm, r.tolerancesMm->first);
    ui.SetReal(Ctl::MainLowerTolMm, r.tolerancesMm->second);
  }
  if (r.roll) {
    ui.SetYRange(r.roll->graph, r.roll->yMin, r.roll->yMax);
    ui.PlotStripChart(r.roll->graph, r.roll->history, r.roll->traces, r.roll->pointsPerScreen,
                      r.roll->traceColors);
  }
  if (r.displays) ShowDisplays(ui, *r.displays);
  if (r.measuredMmColor) ui.SetTextColor(Ctl::MainMeasuredMm, *r.measuredMmColor);
  if (r.measuredColor) {
    ui.SetTextColor(Ctl::MainMeasuredMm, *r.measuredColor);
    ui.SetTextColor(Ctl::MainMeasuredValue, *r.measuredColor);
  }
}

}  // namespace kvor::gui
