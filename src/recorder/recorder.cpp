#include "recorder/recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/activity.h"
#include "app/clock_text.h"
#include "app/wait.h"
#include "calib/calib_panel.h"
#include "com232/exchange.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "live/measurement_display.h"
#include "recorder/recorder_csv.h"
#include "recorder/recorder_file.h"
#include "wire/measurement.h"

namespace kvor::recorder {

using app::StopState;

namespace {

using gui::Ctl;
using wire::Field;

constexpr gui::Rgb kLightGrey224 = 0xE0E0E0;
constexpr gui::Rgb kBlue = 0x0000FF;

// RS-232 modes of the sensor.
constexpr int kPolled = 0;
constexpr int kExternalTrigger = 1;
constexpr int kNoRecording = 2;

// Outside mode 0 the recorder looks for a frame every 0.01 s, up to the hard limit.
constexpr double kTriggerCheckInterval = 0.01;
// No planned duration is shown for an interval of an hour or more.
constexpr double kLongestPlannedInterval = 3600.0;

// The controls the mode drop-down enables or dims.
constexpr Ctl kIntervalAndSamples[] = {Ctl::RecInterval, Ctl::RecSamples};
constexpr Ctl kFileAndButtons[] = {Ctl::RecStart, Ctl::RecFileName, Ctl::RecFileButton,
                                   Ctl::RecStop};

void SetDimmed(gui::Ui& ui, std::span<const Ctl> controls, bool dimmed) {
  for (Ctl c : controls) ui.SetDimmed(c, dimmed);
}

// Run, Video, Teach and the recorder's start: the buttons that would begin another exchange.
void SetCompetingButtonsDimmed(gui::Ui& ui, bool dimmed) {
  for (Ctl c : {Ctl::MainRun, Ctl::MainVideo, Ctl::Para2Teach, Ctl::RecStart}) {
    ui.SetDimmed(c, dimmed);
  }
}

void SetState(app::App& app, std::string_view text) {
  if (app.ui.GetText(Ctl::RecState) != text) app.ui.SetText(Ctl::RecState, text);
}

// The parameter set the sensor in hand works with: its trigger mode is what the trigger-mode
// control shows outside external-trigger recording.
const wire::ParameterSet& ActiveSet(const app::App& app) {
  return app.Params.SetOf(app.Profile.layout);
}

// The panel's fields, read by its callbacks.
double Interval(app::App& app) {
  return app.ui.GetReal(Ctl::RecInterval);
}
int Samples(app::App& app) {
  return static_cast<std::uint16_t>(app.ui.GetInt(Ctl::RecSamples));
}

// The fields allow up to 31999 samples of 99999 s, some 37 000 days: more than 32-bit seconds
// hold, so the count is 64-bit. A duration the days display cannot show is not shown at all,
// rather than wrapped.
constexpr double kLongestShownSeconds = 86400.0 * 1000000.0;

void ShowPlannedDuration(app::App& app) {
  const double seconds = std::trunc(Samples(app) * Interval(app));
  if (std::isfinite(seconds) && seconds >= 0.0 && seconds < kLongestShownSeconds) {
    ShowDuration(app, static_cast<std::int64_t>(seconds));
  }
}

HeaderValues HeaderFor(const app::App& app, const RecordPlan& plan) {
  HeaderValues v;
  // The start the header names is the moment the recording's times count from.
  const std::time_t start = std::chrono::system_clock::to_time_t(app.Recording.StartWall);
  v.date = app::DateText(start);
  v.time = app::TimeText(start);
  v.mode = plan.mode;
  if (plan.mode == kExternalTrigger) {
    v.interval = 0.0;
    v.samples = kMaxSamples;
  } else {
    v.interval = plan.interval;
    v.samples = plan.samples;
  }
  if (!app.Profile.recorderHeaderRange) {
    const wire::ParameterSet& set = app.Params.SetOf(app.Profile.scaleLayout);
    v.offsetUm = set.Get(Field::UmOffset);
    v.slopeOrRange = static_cast<float>(wire::Unsigned32(set.Get(Field::UmSlope)) / 1024.0);
  } else {
    v.offsetUm = app.Calib.CalibRangeStartUm;
    v.rangeInsteadOfSlope = true;
    v.slopeOrRange = static_cast<float>(app.Calib.CalibRangeSpanUm);
  }
  return v;
}

app::Result Append(app::App& app, const std::filesystem::path& file, const std::string& bytes) {
  const AppendResult appended = AppendToFile(file, bytes, app.Files.RecordedBytes);
  app.Files.RecordedBytes = appended.size;
  if (!appended.ok) return app::Result::FileError(file, appended.reason);
  return app::Result::Answered();
}

// The outcome of a recording, in the state box and on the status line.
void ShowEnd(app::App& app, const app::Result& end) {
  gui::Ui& ui = app.ui;
  switch (end.kind) {
    case app::Result::Kind::Answered:
      SetState(app, "DATA-RECORDER COMPLETED!");
      ui.SetTextColor(Ctl::RecState, kLightGrey224);
      ui.SetBackColor(Ctl::RecState, kBlue);
      ui.SetBold(Ctl::RecState, false);
      app::SetStatusText(app, "Data-Recorder completed successfully!");
      app::ShowStatus(app);
      return;
    case app::Result::Kind::TimedOut:
      SetState(app, "DATA-REC. ERROR - TIMEOUT!");
      ui.SetTextColor(Ctl::RecState, gui::kRed);
      app::SetStatusText(app, "Data-Recorder error - rs232 timeout!");
      app::ShowStatus(app);
      return;
    case app::Result::Kind::FileError:
      SetState(app, "DATA-REC. ERROR - FILE NOT WRITTEN!");
      ui.SetTextColor(Ctl::RecState, gui::kRed);
      app::SetStatusText(app, "Data-Recorder error - file not written: " + end.reason);
      app::ShowStatus(app);
      return;
    case app::Result::Kind::LineGone:
      SetState(app, "DATA-REC. ERROR - PORT LOST!");
      ui.SetTextColor(Ctl::RecState, gui::kRed);
      // A reconnect leaves it ended: the rows written stay as they are.
      app.Link.LostDuring = app::Interrupted::Recording;
      com232::ShowPortLost(app);
      return;
    default:
      SetState(app, "DATA-RECORDER STOPPED!");
      ui.SetTextColor(Ctl::RecState, gui::kRed);
      app::SetStatusText(app, "Data-Recorder stopped!");
      app::ShowStatus(app);
      return;
  }
}

// Asks before an existing file is replaced and deletes it. Stopped when the operator says no, a
// file error when the old file cannot be removed (then nothing is recorded into it).
app::Result MakeRoomForTheFile(app::App& app, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return app::Result::Answered();
  if (!app.ui.ConfirmPopup("ATTENTION !", "File already exist - overwrite ?")) {
    return app::Result::Stopped();
  }
  if (std::filesystem::remove(file, ec) && !ec) return app::Result::Answered();
  return app::Result::FileError(file, "the old file cannot be deleted");
}

// One recording as it goes: its plan, the rows written, and how it ended once the recorder
// itself ended it (none while it runs, or after the operator's Stop).
struct Run {
  app::App& app;
  const RecordPlan& plan;
  int counter = 0;
  std::optional<app::Result> ending;

  // The recorder ends the recording: the loop stops at its next pass.
  void End(app::Result result) {
    ending = std::move(result);
    app.StopFlag = StopState::Stopped;
  }
};

// One polled sample: the request, then the wait for its reply. False on a time-out.
bool RequestSample(app::App& app, int port) {
  // Send, Get and Reset stay usable while recording: they let this reply in before theirs.
  return com232::ExchangeOn(app, port,
                            {.code = wire::cmd::kRecorder, .payload = com232::Payload::Para0},
                            app::Awaited::Any())
      .answered();
}

// The recorder frame in FrameData: shown, and appended to the file as the next row, with the
// moment its reply was taken. A frame that cannot have come from the sensor in hand (its pixel
// fields off the line) was damaged on its way: no row is written for it. A row that cannot be
// written ends the recording (also when the operator has stopped it and its last frames are
// being written).
void WriteRow(Run& run) {
  app::App& app = run.app;
  gui::Ui& ui = app.ui;
  int& counter = run.counter;
  const bool plausible = wire::PlausibleMeasurement(wire::reply::kRecorder, app.Line.FrameData,
                                                    app.Profile.pixelCount);
  if (plausible) {
    wire::DecodeRecorderReply(app.Live.Measurement, app.Line.FrameData);
    app::ShowValuesStale(app, false);
    // Shown with the set of the sensor's scale (C for the KX line, else A), whatever layout its
    // panels have.
    live::ShowMeasurementOf(app, app.Profile.scaleLayout);
    SetState(app, "APPEND TO DATA-FILE...");
    app::Result appended = Append(app, run.plan.path, RowText(app.Live.Measurement));
    if (appended.ok()) {
      ++counter;
      app.Recording.SampleSeconds.push_back(app.Line.ReplyTakenAt - app.Recording.StartTimer);
      ui.SetInt(Ctl::RecCounter, counter);
      app::SetStatusText(app, "Data-Recorder active!   Sample: " + std::to_string(counter));
      app::ShowStatus(app);
    } else if (!run.ending) {
      run.End(std::move(appended));
    }
  }
  com232::ForgetReply(app);
  app.ports.FlushOut(app.Link.ComPort);
}

// Every frame the sensor sent on its own since the last look, each as its row: while the
// recording runs, or (`afterStop`) once the operator has stopped it, until the recorder ends it.
void WriteQueuedRows(Run& run, int samples, bool afterStop) {
  app::App& app = run.app;
  const auto goOn = [&] { return afterStop ? !run.ending : app.StopFlag == StopState::Running; };
  while (goOn() && run.counter < samples && com232::TakeQueuedReply(app)) WriteRow(run);
}

}  // namespace

CsvResult RecordingToCsv(const app::App& app, const std::filesystem::path& file,
                         std::string_view bytes) {
  const app::RecordingState& last = app.Recording;
  std::error_code ec;
  const bool justMade = !last.Path.empty() && std::filesystem::equivalent(file, last.Path, ec) &&
                        bytes.size() == last.Bytes;
  if (!justMade) return RecorderFileToCsv(bytes);
  // The header names its start to the second; the rows' times count from the moment within it.
  const auto start =
      std::chrono::system_clock::from_time_t(std::chrono::system_clock::to_time_t(last.StartWall));
  const double into = std::chrono::duration<double>(last.StartWall - start).count();
  std::vector<double> seconds;
  seconds.reserve(last.SampleSeconds.size());
  for (const double s : last.SampleSeconds) seconds.push_back(into + s);
  return RecorderFileToCsvWithTimes(bytes, seconds);
}

void ShowDuration(app::App& app, std::int64_t seconds) {
  gui::Ui& ui = app.ui;
  const std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  const std::int64_t hours = rest / 3600;
  rest %= 3600;
  ui.SetInt(Ctl::RecDays, static_cast<int>(days));
  ui.SetInt(Ctl::RecHours, static_cast<int>(hours));
  ui.SetInt(Ctl::RecMinutes, static_cast<int>(rest / 60));
  ui.SetInt(Ctl::RecSeconds, static_cast<int>(rest % 60));
}

app::Result WriteRecorderHeader(app::App& app, const RecordPlan& plan) {
  const HeaderPieces header = HeaderText(HeaderFor(app, plan));
  for (const std::string& piece : header.pieces) {
    app::Result appended = Append(app, plan.path, piece);
    if (!appended.ok()) return appended;
  }
  return app::Result::Answered();
}

app::Result RecordLoop(app::App& app, const RecordPlan& plan) {
  gui::Ui& ui = app.ui;
  if (app::Result room = MakeRoomForTheFile(app, plan.path); !room.ok()) {
    if (room.kind == app::Result::Kind::FileError) ShowEnd(app, room);
    return room;
  }
  const app::Running recording(app, app::Activity::Recording);
  app.Files.RecordedBytes = 0;

  SetCompetingButtonsDimmed(ui, true);
  ui.SetTextColor(Ctl::RecState, gui::kDarkGreen);
  ui.SetBackColor(Ctl::RecState, gui::kWhite);
  ui.SetBold(Ctl::RecState, true);
  for (Ctl c : {Ctl::RecDate, Ctl::RecTime, Ctl::RecCounter, Ctl::RecDays, Ctl::RecHours,
                Ctl::RecMinutes, Ctl::RecSeconds}) {
    ui.SetDimmed(c, false);
  }
  ui.SetText(Ctl::RecDate, app::DateText());
  ui.SetText(Ctl::RecTime, app::TimeText());
  ui.SetInt(Ctl::RecCounter, 0);

  const int port = app.Link.ComPort;
  const int mode = plan.mode;
  Run run{app, plan, 0, std::nullopt};
  // The header names the start to the second; the rows' times count from the same moment.
  app.Recording.StartTimer = app.pump.Timer();
  app.Recording.StartWall = std::chrono::system_clock::now();
  app.Recording.Path.clear();
  app.Recording.SampleSeconds.clear();
  app::Result header = WriteRecorderHeader(app, plan);
  // From here on a Stop click counts.
  app.StopFlag = StopState::Running;
  if (!header.ok()) run.End(std::move(header));
  app.ports.FlushOut(port);
  com232::FlushInput(app, port);
  com232::ForgetReply(app);
  // In external-trigger mode the sensor sends its frames on its own, perhaps one half sent right
  // now: the receive handler frames them on their sync word and keeps them queued until each is
  // written; the replies to Send, Get and Reset meanwhile go to those operations.
  app.Line.RecorderFrames.Clear();
  if (mode == kExternalTrigger) app.Line.StreamCode = wire::cmd::kRecorder;
  const double interval = mode == kPolled ? plan.interval : kTriggerCheckInterval;
  const int samples = mode == kPolled ? plan.samples : kMaxSamples;
  const double start = app.pump.Timer();
  app.Recording.SampleSeconds.reserve(static_cast<std::size_t>(std::min(samples, kMaxSamples)));
  double due = start + interval;  // the first request one interval after the start
  const int& counter = run.counter;

  while (app.StopFlag == StopState::Running) {
    if (com232::PortLost(app)) {
      run.End(app::Result::LineGone(com232::kPortIoError));
      break;
    }
    const double now = app.pump.Timer();
    if (now >= due) {
      // The next sample is due one interval after this one was, so the series keeps its
      // interval however long each exchange and redraw took; a sample that fell more than an
      // interval behind (the window was busy) is not made up for.
      due += interval;
      if (due <= now) due = now + interval;
      switch (mode) {
        case kPolled:
          SetState(app, "DATA-RECORDER: RS-232-BUSY ...");
          if (!RequestSample(app, port) && app.StopFlag == StopState::Running) {
            app::ShowOnStatusLine(app, com232::kLineTimeoutText);
            run.End(com232::PortLost(app) ? app::Result::LineGone(com232::kPortIoError)
                                          : app::Result::TimedOut());
          }
          break;
        case kExternalTrigger:
          SetState(app, "WAITING FOR EXT.-TRIGGER ...");
          break;
        default:
          SetState(app, "DATA-RECORDING NOT POSSIBLE!");
          break;
      }
      if (mode == kExternalTrigger) {
        WriteQueuedRows(run, samples, false);
      } else if (mode == kPolled && app.Line.ReplyCode == wire::reply::kRecorder) {
        // A reply of another kind writes no row for this interval.
        WriteRow(run);
      }
    }
    ShowDuration(app, static_cast<std::int64_t>(app.pump.Timer() - start));
    if (app.StopFlag == StopState::Running && (counter >= samples || counter >= kMaxSamples)) {
      run.End(app::Result::Answered());
    }
    if (app.StopFlag == StopState::Running) app.pump.ProcessSystemEvents();
  }

  // The frames the sensor sent before the Stop click are part of the series.
  if (mode == kExternalTrigger && !run.ending) WriteQueuedRows(run, samples, true);
  app::Result end = run.ending.value_or(app::Result::Stopped());
  app.Line.StreamCode = 0;
  app.Line.RecorderFrames.Clear();
  app.Recording.Path = plan.path;
  app.Recording.Bytes = app.Files.RecordedBytes;
  com232::ForgetReply(app);
  com232::FlushInput(app, port);
  app.ports.FlushOut(port);
  com232::InstallReceiveHandler(app, port);
  app.pump.ProcessSystemEvents();
  SetCompetingButtonsDimmed(ui, false);
  ShowEnd(app, end);
  return end;
}

void CC_PICBTNrecfile(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit || app::IsRunning(app, app::Activity::Recording)) return;
  gui::FileSelectRequest request;
  request.startDirectory = app.Files.DocumentsDir;
  request.defaultName = kRecordFileName;
  request.filter = "*.dat";
  request.title = "K-VOR-Series Recorder-File:";
  request.buttonText = "OK";
  const auto chosen = app.ui.FileSelectPopup(request);
  if (!chosen) return;
  std::error_code ec;
  if (std::filesystem::exists(*chosen, ec)) {
    // Declining keeps the file and the recorder's current file name as they were.
    if (!app.ui.ConfirmPopup("ATTENTION!", "Output-File already exist! - Overwrite ?")) return;
    std::filesystem::remove(*chosen, ec);
  }
  app.Files.RecordPath = *chosen;
  app.ui.SetText(Ctl::RecFileName, app.Files.RecordPath.string());
}

void CC_CBTNStartRecord(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  RecordLoop(app, {.mode = app.ui.GetInt(Ctl::RecRs232Mode),
                   .interval = Interval(app),
                   .samples = Samples(app),
                   .path = app.Files.RecordPath});
}

void CC_PICBTNStopRecord(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  app.StopFlag = StopState::Stopped;
  for (Ctl c : {Ctl::MainVideo, Ctl::MainRun, Ctl::Para2Teach, Ctl::RecStart}) {
    app.ui.SetDimmed(c, false);
  }
}

void CC_NUMsample(app::App& app, gui::Event event) {
  if (event != gui::Event::ValueChanged) return;
  if (Samples(app) < kMaxSamples) ShowPlannedDuration(app);
}

void CC_NUMinctime(app::App& app, gui::Event event) {
  if (event != gui::Event::ValueChanged) return;
  const double interval = Interval(app);
  if (interval < kLongestPlannedInterval) ShowPlannedDuration(app);
  if (app.Calib.ServiceValue && interval == *app.Calib.ServiceValue)
    calib::ShowServiceXFlashButton(app);
}

void CC_DROPrs232mode(app::App& app, gui::Event event) {
  if (event != gui::Event::ValueChanged) return;
  gui::Ui& ui = app.ui;
  const int mode = ui.GetInt(Ctl::RecRs232Mode);
  SetDimmed(ui, kIntervalAndSamples, mode != kPolled);
  // The stop button stays usable while a recording runs, whatever the drop-down says now.
  SetDimmed(ui, kFileAndButtons, mode == kNoRecording);
  if (app::IsRunning(app, app::Activity::Recording)) ui.SetDimmed(Ctl::RecStop, false);
  ui.SetInt(Ctl::Para2TriggerMode,
            mode == kExternalTrigger ? 1 : ActiveSet(app).Get(Field::TriggerMode));
}

}  // namespace kvor::recorder
