#include "live/display_controls.h"

#include "app/wait.h"
#include "com232/link_check.h"
#include "gui/context_help.h"
#include "wire/frame.h"

namespace kvor::live {

namespace {

using gui::Ctl;
using wire::Field;

// The graphs' help box sits inside the roll graph, whichever graph was clicked.
void GraphHelp(app::App& app, Ctl graph) {
  const gui::HelpEntry* help = gui::HelpOf(graph);
  const gui::Rect roll = app.ui.Bounds(gui::CtlOf(gui::Graph::RollGraph));
  gui::ToggleHelp(app.ui, help->box, roll.left + 80, roll.top + 40, help->text);
}

void SetEvalField(app::App& app, wire::Field field, int value) {
  app.Params.A.Set(field, value);
  app.Params.C.Set(field, value);
}

}  // namespace

void CC_ButtonReset(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ShowHelpBeside(app.ui, Ctl::MainReset, 10, 10);
    return;
  }
  if (event != gui::Event::Commit) return;
  const int port = app.Link.ComPort;
  app.ports.FlushIn(port);
  app.ports.FlushOut(port);
  app.ReplyCode = 0;
  app.Params.CommandWord = wire::cmd::kResetMaxMin;
  wire::BuildCommandFrame(wire::cmd::kResetMaxMin, 0, app.FrameData, app.TxBuffer);
  com232::WriteFrame(app, port);
  app.pump.ProcessSystemEvents();
  app::ShowOnStatusLine(app, "Reset Max/Min values...");
  const bool ok = app::WaitForReply(app, app::Awaited::GenericReply());
  app::SetStatusText(app, ok ? "Reset of analog-output Max/Min OK!" : "Timeout-RS-232...");
  app::ShowStatus(app);
  // A running measurement loop lost its outstanding reply to the flush: let it ask again.
  if (app.StopFlag == 0) app.ReplyCode = wire::reply::kMeasure;
}

void CC_TOGGButtonZoom(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) gui::ShowHelpBeside(app.ui, Ctl::MainZoom, 10, 10);
}

void CC_NEDITEdgeLeft(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ShowHelpBeside(app.ui, Ctl::MainEvalBegin, 10, 20);
    return;
  }
  if (event != gui::Event::Commit) return;
  int v = static_cast<std::uint16_t>(app.ui.GetInt(Ctl::MainEvalBegin));
  if (v < app.EvalPixelMin) {
    v = app.EvalPixelMin;
    SetEvalField(app, wire::Field::EvalBegin, v);
  }
  if (v > app.EvalPixelMax) {
    v = app.EvalPixelMax - 1;
    SetEvalField(app, wire::Field::EvalBegin, v);
  }
  app.ui.SetInt(Ctl::MainEvalBegin, v);
  app.ui.SetCursor(gui::Graph::LineGraph, 2, v, 1.0);
}

void CC_NEDITEdgeRight(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    const gui::HelpEntry* help = gui::HelpOf(Ctl::MainEvalEnd);
    const gui::Rect r = app.ui.Bounds(Ctl::MainEvalEnd);
    gui::ToggleHelp(app.ui, help->box, r.left - r.width - 100, r.top - 20, help->text);
    return;
  }
  if (event != gui::Event::Commit) return;
  int v = static_cast<std::uint16_t>(app.ui.GetInt(Ctl::MainEvalEnd));
  if (v > app.EvalPixelMax) {
    v = app.EvalPixelMax;
    SetEvalField(app, wire::Field::EvalEnd, v);
  }
  if (v < app.EvalPixelMin) {
    v = app.EvalPixelMin + 1;
    SetEvalField(app, wire::Field::EvalEnd, v);
  }
  app.ui.SetInt(Ctl::MainEvalEnd, v);
  app.ui.SetCursor(gui::Graph::LineGraph, 3, v, 1.0);
}

void CC_GRAPHRaw(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) GraphHelp(app, Ctl::MainRollGraph);
}

void CC_GRAPHVideo(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) GraphHelp(app, Ctl::MainVideoGraph);
}

void CC_GRAPHData(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) GraphHelp(app, Ctl::MainLineGraph);
}

}  // namespace kvor::live
