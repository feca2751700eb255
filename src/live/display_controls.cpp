#include "live/display_controls.h"

#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/receive.h"
#include "wire/frame.h"

namespace kvor::live {

using wire::Field;

namespace {

using gui::Ctl;

void SetEvalField(app::App& app, Field field, int value) {
  app.Params.A.Set(field, value);
  app.Params.C.Set(field, value);
}

}  // namespace

void CC_ButtonReset(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  const bool ok = com232::Exchange(app, {.code = wire::cmd::kResetMaxMin},
                                   app::Awaited::GenericReply(), "Reset Max/Min values...")
                      .answered();
  app::SetStatusText(app, ok ? "Reset of analog-output Max/Min OK!" : com232::kTimeoutText);
  app::ShowStatus(app);
  com232::ResumeLiveMode(app);
}

void CC_NEDITEdgeLeft(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  int v = static_cast<std::uint16_t>(app.ui.GetInt(Ctl::MainEvalBegin));
  if (v < app.Live.EvalPixelMin) {
    v = app.Live.EvalPixelMin;
    SetEvalField(app, Field::EvalBegin, v);
  }
  if (v > app.Live.EvalPixelMax) {
    v = app.Live.EvalPixelMax - 1;
    SetEvalField(app, Field::EvalBegin, v);
  }
  app.ui.SetInt(Ctl::MainEvalBegin, v);
  app.ui.SetCursor(gui::Graph::LineGraph, gui::kEvalBeginCursor, v, 1.0);
}

void CC_NEDITEdgeRight(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  int v = static_cast<std::uint16_t>(app.ui.GetInt(Ctl::MainEvalEnd));
  if (v > app.Live.EvalPixelMax) {
    v = app.Live.EvalPixelMax;
    SetEvalField(app, Field::EvalEnd, v);
  }
  if (v < app.Live.EvalPixelMin) {
    v = app.Live.EvalPixelMin + 1;
    SetEvalField(app, Field::EvalEnd, v);
  }
  app.ui.SetInt(Ctl::MainEvalEnd, v);
  app.ui.SetCursor(gui::Graph::LineGraph, gui::kEvalEndCursor, v, 1.0);
}

}  // namespace kvor::live
