#include "live/run_mode.h"

#include "app/activity.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "gui/context_help.h"
#include "live/measurement_display.h"
#include "params/transfer.h"
#include "wire/measurement.h"

namespace kvor::live {

namespace {

using gui::Ctl;
using gui::Graph;

constexpr int kDummyFrameRs232Mode = 2;

void ShowRunGraphs(app::App& app) {
  gui::Ui& ui = app.ui;
  ui.SetVisible(gui::CtlOf(Graph::VideoGraph), false);
  ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), false);
  ui.SetVisible(gui::CtlOf(Graph::RollGraphMm), app.Profile.micrometres);
  ui.SetVisible(gui::CtlOf(Graph::RollGraph), true);
  ui.SetVisible(Ctl::MainZoom, true);
  ui.SetDimmed(Ctl::MainRun, true);
  ui.SetDimmed(Ctl::MainVideo, true);
}

bool IsMeasurementReply(int replyCode) {
  return replyCode == wire::reply::kMeasure || replyCode == wire::reply::kMeasureExt;
}

// A sensor in RS-232 mode 2 is told to stop by a dummy frame. The layout-B set counts for a
// layout-B sensor, whose A and C sets are only defaults.
bool StopSendsDummyFrame(const app::App& app) {
  const wire::ParameterState& p = app.Params;
  const auto mode2 = [](const wire::ParameterSet& set) {
    return set.Get(wire::Field::Rs232Mode) == kDummyFrameRs232Mode;
  };
  if (mode2(p.A) || mode2(p.C)) return true;
  return app.Profile.layout == wire::Layout::B && mode2(p.B);
}

}  // namespace

void EndLiveMode(app::App& app) {
  app.StopFlag = app::StopState::Stopped;
  gui::Ui& ui = app.ui;
  ui.SetDimmed(Ctl::MainVideo, false);
  ui.SetDimmed(Ctl::MainRun, false);
  ui.SetDimmed(Ctl::Para2Teach, false);
  ui.SetDimmed(Ctl::MainVideo, false);
}

void RunMeasurementLoop(app::App& app, std::string_view lineOkText) {
  const app::Running running(app, app::Activity::RunMode);
  app.Link.LostDuring = app::Interrupted::Nothing;
  ShowRunGraphs(app);
  params::SetTransferTarget(app, app::TransferTarget::Ram);

  const int port = app.Link.ComPort;
  std::uint16_t expected = wire::cmd::kMeasure;
  app.StopFlag = app::StopState::Running;
  com232::ForgetReply(app);
  double requestTime = app.pump.Timer();
  // Its reply (FrameReady, ReplyCode 8) is the loop's first frame; its time-out has raised
  // StopFlag already.
  com232::CheckLine(app, {}, lineOkText);
  // Said before the first frame, where the roll graph would leave the operator guessing.
  if (app.StopFlag == app::StopState::Running) ReportUnknownMeasuringRange(app);

  const bool alternates = app.Profile.alternatesExtendedFrame;
  bool portLost = false;
  // Replies that came together are handed over one by one up to a measurement reply.
  const app::AwaitingScope awaiting(app, app::Awaited::Measurement());
  for (;;) {
    bool show = false;
    if (app.Line.FrameReady == 1) {
      const bool measurement = IsMeasurementReply(app.Line.ReplyCode);
      // A frame whose pixels lie off the sensor's line was damaged on its way: it is not shown
      // and asks for nothing, as if it had not come; the reply may still follow.
      if (measurement && !wire::PlausibleMeasurement(app.Line.ReplyCode, app.Line.FrameData,
                                                     app.Profile.pixelCount)) {
        com232::ForgetReply(app);
      } else if (measurement && app.Params.CommandWord == expected) {
        // Only the answer to our own request is shown: after a callback's exchange (Send, Reset,
        // Teach, ...) the frame in FrameData is that exchange's reply. Its words are read as
        // the frame it is: a 0x1C request answered with an 8 frame carries the 8 frame's words.
        wire::DecodeRunReply(app.Live.Measurement, app.Params,
                             static_cast<std::uint16_t>(app.Line.ReplyCode), app.Line.FrameData);
        show = true;
      }
      // A reply of another kind is passed over: the measurement reply may still come behind it.
      com232::MarkFrameSeen(app);
    }
    if (IsMeasurementReply(app.Line.ReplyCode)) {
      // Sensors from sub-version 318 on alternate the extended frame with the plain one.
      std::uint16_t next = wire::cmd::kMeasure;
      if (alternates && app.Line.ReplyCode == wire::reply::kMeasure) next = wire::cmd::kMeasureExt;
      expected = next;
      app.Line.Pending = {};
      const bool written = com232::SendRequest(
          app, port,
          {.code = next, .payload = com232::Payload::Para0, .flush = com232::Flush::Both});
      requestTime = app.pump.Timer();
      com232::MarkPending(app, next);
      if (!written && com232::PortLost(app)) {
        portLost = true;
        break;
      }
    }
    // The screen is brought up to date while the request is on its way.
    if (show) ShowRunFrame(app);
    if (app.pump.Timer() - requestTime > app::kReplyTimeout) {
      app::ShowOnStatusLine(app, com232::kLineTimeoutText);
      app::ShowValuesStale(app, true);
      app.StopFlag = app::StopState::Stopped;
      app.Line.Pending = {};
      break;
    }
    // Nothing to do before the reply or the time-out, unless a click comes.
    app.pump.ProcessSystemEventsUntil(requestTime + app::kReplyTimeout);
    if (app.StopFlag != app::StopState::Running) break;
    if (com232::PortLost(app)) {
      portLost = true;
      break;
    }
  }

  EndLiveMode(app);
  com232::ForgetReply(app);
  com232::FlushInput(app, port);
  app.ports.FlushOut(port);
  if (portLost || com232::PortLost(app)) {
    app.Line.Pending = {};
    app.Link.LostDuring = app::Interrupted::RunMode;
    com232::ShowPortLost(app);
  }
}

void CC_BTNRun(app::App& app, gui::Event event) {
  switch (event) {
    case gui::Event::Commit:
      // The adapter was pulled and may be back: reopen it and identify the sensor first (the
      // operator takes over from the program's own watch for it).
      if ((com232::PortLost(app) || app.Link.Watch.watching) &&
          !(app.Reconnect && app.Reconnect(app))) {
        return;
      }
      RunMeasurementLoop(app);
      return;
    case gui::Event::LeftClick:
      com232::SendDummyFrame(app, app.Link.ComPort);
      return;
    default:
      return;
  }
}

void CC_BTNStop(app::App& app, gui::Event event) {
  switch (event) {
    case gui::Event::Commit:
      app.StopFlag = app::StopState::Stopped;
      EndLiveMode(app);
      // Stop also ends the program's own watch for a lost port: the operator takes over.
      app.Link.LostDuring = app::Interrupted::Nothing;
      if (app.Link.Watch.watching) {
        app.Link.Watch.watching = false;  // the watch's next look ends it
        app.Link.Watch.declined = true;
        if (com232::PortLost(app)) com232::ShowPortLost(app);
      }
      return;
    case gui::Event::LeftClick:
    case gui::Event::KeyPress:
      app.StopFlag = app::StopState::Stopped;
      if (StopSendsDummyFrame(app)) com232::SendDummyFrame(app, app.Link.ComPort);
      return;
    default:
      return;
  }
}

}  // namespace kvor::live
