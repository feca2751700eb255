#include "live/video_mode.h"

#include <functional>
#include <string_view>

#include "app/activity.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "gui/context_help.h"
#include "gui/video_plot.h"
#include "live/measurement_display.h"
#include "live/run_mode.h"
#include "params/transfer.h"
#include "wire/measurement.h"

namespace kvor::live {

namespace {

using gui::Ctl;
using gui::Graph;

constexpr int kBlockBytes = 2 * kVideoBlockWords;
constexpr std::uint16_t kBlockStarts[] = {0, 64, 128, 192};

// The receive handler stays off while a raw block is read, and is on again at every way out.
class ReceiveHandlerOff {
 public:
  ReceiveHandlerOff(app::App& app, int port) : app_(app), port_(port) {
    com232::RemoveReceiveHandler(app_, port_);
  }
  ~ReceiveHandlerOff() { com232::InstallReceiveHandler(app_, port_); }
  ReceiveHandlerOff(const ReceiveHandlerOff&) = delete;
  ReceiveHandlerOff& operator=(const ReceiveHandlerOff&) = delete;

 private:
  app::App& app_;
  int port_;
};

std::string_view WaitingText(std::uint16_t start) {
  switch (start) {
    case 0:
      return "Waiting for Data[64] Block 0 ...";
    case 64:
      return "Waiting for Data[64] Block 1 ...";
    case 128:
      return "Waiting for Data[64] Block 2 ...";
    case 192:
      return "Waiting for Data[64] Block 3 ...";
    default:
      return "Waiting for Data[64] Block x ...";
  }
}

void ShowVideoGraphs(app::App& app) {
  gui::Ui& ui = app.ui;
  ui.SetVisible(gui::CtlOf(Graph::RollGraph), false);
  ui.SetVisible(gui::CtlOf(Graph::RollGraphMm), false);
  ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), false);
  ui.SetVisible(Ctl::MainZoom, false);
  ui.SetVisible(gui::CtlOf(Graph::VideoGraph), true);
  ui.SetDimmed(Ctl::MainRun, true);
  ui.SetDimmed(Ctl::MainVideo, true);
  ui.SetDimmed(Ctl::Para2Teach, true);
}

// The numeric displays of the connected layout. A layout-B sensor is shown with its own set,
// not with the layout-A set's defaults.
void ShowCycleMeasurement(app::App& app) {
  ShowMeasurementOf(app, app.Profile.layout);
}

// The block is complete at 128 bytes; a byte more, had the sensor sent one, would come within
// a character's time of the last. The wait ends at that time or with the byte, whichever is
// first: a plain sleep would overshoot it by the system's wake-up time, the line's time lost on
// every block.
void WaitForOneByteMore(app::App& app, int port) {
  const double until = app.pump.Timer() + 10.0 / com232::BaudOf(app.Link.BaudIndex);
  const com232::InputWatch watch(app, port, kBlockBytes + 1);
  while (app.ports.BytesWaiting(port) == kBlockBytes && app.pump.Timer() < until) {
    app.pump.ProcessSystemEventsUntil(until);
  }
}

void SayBlockReceived(app::App& app) {
  app::SetStatusText(app, "Data[64] block received!");
  app::ShowStatus(app);
}

// ReadVideoBlock without its last word: a block that came whole is not announced here, and
// `onTheWay` runs once the request has gone out (or could not), before the waiting text.
int ReadBlock(app::App& app, std::uint16_t start, std::uint16_t second,
              const std::function<void()>& onTheWay) {
  const int port = app.Link.ComPort;
  const ReceiveHandlerOff off(app, port);
  wire::FrameWords words{};
  words[0] = second;
  com232::SendRequest(app, port,
                      {.code = wire::cmd::kVideoBlock,
                       .argument = start,
                       .payload = com232::Payload::Words,
                       .flush = com232::Flush::Both,
                       .words = &words});
  // The time-out counts from the write, not from the work done while the request is on its way.
  com232::MarkPending(app, wire::cmd::kVideoBlock, kBlockBytes);
  if (onTheWay) onTheWay();
  app::ShowOnStatusLine(app, WaitingText(start));

  com232::PollInputQueue(app, port, kBlockBytes, app.Line.Pending.since);
  const bool takenOver = app.Line.Pending.takenOver;
  app.Line.Pending = {};
  // Another operation's exchange took the line and the block with it; its outcome stays shown.
  if (takenOver) return 0;
  WaitForOneByteMore(app, port);

  const int got = com232::ReadWaitingBytes(app, port, app.ports.BytesWaiting(port));
  // The block is in: the next request follows at once, and the window's redraws wait for it.
  app.ui.ReplyTaken();
  if (got != kBlockBytes) {
    app::SetStatusText(app, got > kBlockBytes ? "More than 64 data-words !"
                                              : "Timeout-RS-232 while reading 64 data-words!");
    app::ShowStatus(app);
    // Whatever else was sent goes; the next cycle's request starts from a clean line.
    com232::FlushInput(app, port);
    return 0;
  }
  for (int i = 0; i < kVideoBlockWords; ++i) {
    const int sample = start + i;
    if (sample >= static_cast<int>(app.Live.VideoLine.size())) break;  // a start past the line
    app.Live.VideoLine[sample] = wire::WordAt(&app.Line.RxBuffer[2 * i]);
  }
  return 1;
}

// Reads the four blocks of one cycle; stops at the first that fails. Each block is announced
// ("Data[64] block received!") once the next block's request is on its way: setting the status
// line costs the window more than the line's time for a character. The last block of a whole
// line is left to `received`, for the caller to announce once its next request is out.
bool ReadVideoLine(app::App& app, bool& received) {
  const std::function<void()> announce = [&app, &received] {
    if (!received) return;
    received = false;
    SayBlockReceived(app);
  };
  for (const std::uint16_t start : kBlockStarts) {
    if (ReadBlock(app, start, 0, announce) != 1) return false;
    received = true;
  }
  return true;
}

}  // namespace

int ReadVideoBlock(app::App& app, std::uint16_t start, std::uint16_t second) {
  if (ReadBlock(app, start, second, {}) != 1) return 0;
  SayBlockReceived(app);
  return 1;
}

void VideoModeLoop(app::App& app, std::string_view lineOkText) {
  const app::Running running(app, app::Activity::VideoMode);
  app.Link.LostDuring = app::Interrupted::Nothing;
  ShowVideoGraphs(app);
  app.StopFlag = app::StopState::Running;
  const int port = app.Link.ComPort;
  // A whole line is drawn while the next cycle's line check is on the line, not between the last
  // block and that request; the events that came meanwhile are handled in its wait. When the
  // loop ends, the last line is drawn at once.
  bool drawPending = false;
  bool received = false;  // the last block of the line, not yet announced
  const std::function<void()> drawLine = [&app, &drawPending, &received] {
    if (received) {
      received = false;
      SayBlockReceived(app);
    }
    if (!drawPending) return;
    drawPending = false;
    app.ui.SetXRange(Graph::VideoGraph, 1.0, app.Profile.pixelCount);
    ShowCycleMeasurement(app);
    app.ui.SetYRange(Graph::VideoGraph, 1.0, app.Profile.videoMax);
    gui::PlotVideoGraph(app, app.Live.VideoLine, app.Live.Lines.VideoThresholdLine,
                        app.Live.VideoXPositions);
  };
  do {
    if (com232::CheckLine(app, drawLine, lineOkText) != wire::reply::kMeasure) {
      app.StopFlag = app::StopState::Stopped;
    } else {
      // After another callback's exchange FrameData holds that exchange's reply, not ours.
      if (app.Params.CommandWord == wire::cmd::kMeasure) {
        wire::DecodeRunReply(app.Live.Measurement, app.Params, wire::cmd::kMeasure,
                             app.Line.FrameData);
      }
      bool complete = false;
      {
        const ReceiveHandlerOff off(app, port);
        com232::FlushInput(app, port);
        app.ports.FlushOut(port);
        complete = ReadVideoLine(app, received);
      }
      if (complete) {
        app::ShowValuesStale(app, false);
        app.Live.VideoLineRead = true;
        app.Live.WholeVideoLine = app.Live.VideoLine;
        drawPending = true;
      }
    }
    if (com232::PortLost(app)) break;
    // A cycle that ended early leaves its text on the status line for a pass of the loop.
    if (!drawPending) app.pump.ProcessSystemEvents();
  } while (app.StopFlag == app::StopState::Running);

  drawLine();
  EndLiveMode(app);
  com232::InstallReceiveHandler(app, port);
  app.ports.FlushOut(port);
  com232::FlushInput(app, port);
  if (com232::PortLost(app)) {
    app.Link.LostDuring = app::Interrupted::VideoMode;
    com232::ShowPortLost(app);
  }
}

void CC_BTNVideo(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  if ((com232::PortLost(app) || app.Link.Watch.watching) &&
      !(app.Reconnect && app.Reconnect(app))) {
    return;
  }
  params::SetTransferTarget(app, app::TransferTarget::Ram);
  VideoModeLoop(app);
}

}  // namespace kvor::live
