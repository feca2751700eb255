#include "params/parameter_controls.h"

#include "gui/dimming.h"
#include "gui/video_plot.h"
#include "params/panel_binding.h"

namespace kvor::params {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Event;
using gui::Graph;

}  // namespace

void CC_DROPhardware(app::App& app, Event event) {
  if (event != Event::Commit) return;
  gui::SetToleranceFieldsDimmed(
      app.ui, gui::HardwareModeDimsTolerances(app.ui.GetInt(Ctl::Para1HardwareMode)));
}

void CC_DROPanaMode(app::App& app, Event event) {
  if (event == Event::Commit) {
    gui::SetAnalogGroupVisible(app.ui, app.ui.GetInt(Ctl::Para1AnalogMode) != 0);
  }
}

void CC_SLIDEVideoThreshold(app::App& app, Event event) {
  if (event != Event::ValueChanged) return;
  wire::LineSource source = app.Live.Lines.source;
  source.videoThreshold = app.ui.GetInt(Ctl::Para2VideoThreshold);
  DrawLines(app, source);
  app.ui.SetVisible(gui::CtlOf(Graph::RollGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::VideoGraph), true);
  gui::PlotVideoGraph(app, app.Live.VideoLine, app.Live.Lines.VideoThresholdLine,
                      app.Live.VideoXPositions);
}

void CC_NUMTriggThreshold(app::App& app, Event event) {
  if (event != Event::ValueChanged) return;
  wire::LineSource source = app.Live.Lines.source;
  source.triggerThreshold = app.ui.GetInt(Ctl::Para2TriggerThreshold);
  DrawLines(app, source);
  app.ui.SetVisible(gui::CtlOf(Graph::RollGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::VideoGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), true);
  gui::PlotTriggerGraph(app, app.Live.VideoLine, app.Live.SampleIndexAxis);
}

void CC_DROPpowermode(app::App& app, Event event) {
  if (event == Event::Commit) {
    gui::ApplyPowerModeChoice(app.ui, app.ui.GetInt(Ctl::Para2PowerMode));
  }
}

}  // namespace kvor::params
