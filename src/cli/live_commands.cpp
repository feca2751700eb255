// run and video: frames and video lines as CSV rows or JSON lines, one per frame, flushed as each
// comes, so that a pipe or a file holds every frame even when the tool is stopped.
#include <chrono>

#include "cli/command_context.h"
#include "cli/frame_text.h"
#include "cli/stop_signal.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "live/measurement_display.h"
#include "live/video_mode.h"
#include "wire/frame.h"

namespace kvor::cli {

namespace {

bool IsMeasurementReply(int code) {
  return code == wire::reply::kMeasure || code == wire::reply::kMeasureExt;
}

FrameClock StartClock(const app::App& app) {
  return {std::chrono::system_clock::now(), app.pump.Timer()};
}

// Writes one line of output; false when standard output is gone (a closed pipe).
bool Emit(Context& c, const std::string& line) {
  c.io.out << line;
  c.io.out.flush();
  return static_cast<bool>(c.io.out);
}

// Measures until the count, the time or a stop signal; the frames' JSON goes to the sink too.
int MeasureFrames(Context& c, FrameSink* sink) {
  app::App& app = c.app;
  const long count = c.options.count.value_or(0);  // 0: until the time, or until stopped
  const bool json = c.options.json;
  if (!json && !Emit(c, RunCsvHeader())) return kExitFile;
  const FrameClock clock = StartClock(app);
  for (long n = 0; count == 0 || n < count;) {
    if (StopSignalled()) break;
    if (c.options.seconds && clock.Elapsed(app.pump.Timer()) >= *c.options.seconds) break;
    const com232::Exchanged frame = com232::Exchange(
        app, {.code = wire::cmd::kMeasure, .payload = com232::Payload::Para0}, app::Awaited::Any());
    if (!frame.answered()) return NoAnswer(c, "measuring");
    if (!IsMeasurementReply(frame.reply.kind)) {
      return Fail(
          c, kExitSensor,
          "the sensor sent no measurement (reply " + std::to_string(frame.reply.kind) + ")");
    }
    wire::DecodeRunReply(app.Live.Measurement, app.Params, wire::cmd::kMeasure, frame.reply.words);
    // What the window would show of it, values and decimals.
    live::ShowRunFrame(app);
    ++n;
    const double at = frame.reply.takenAt;
    const std::string time = IsoUtc(clock.WallAt(at));
    const double elapsed = clock.Elapsed(at);
    std::string object;
    if (json || sink != nullptr) {
      ShownFrame shown;
      if (c.ui.LastDisplays()) shown.displays = *c.ui.LastDisplays();
      shown.tolerancesMm = c.ui.LastTolerancesMm();
      shown.decimals = app.Profile.decimals;
      object = RunJson(n, time, elapsed, shown);
    }
    if (sink != nullptr) {
      sink->Take(object);
      sink->Report(c.io.err);
    }
    const bool written =
        Emit(c, json ? object + '\n' : RunCsvRow(app.Live.Measurement, elapsed, time));
    // Without standard output the frames still go to the broker.
    if (!written && sink == nullptr) return kExitFile;
  }
  return kExitOk;
}

}  // namespace

int Run(Context& c) {
  FrameSink* sink = c.io.frames;
  const int measured = MeasureFrames(c, sink);
  if (sink == nullptr) return measured;
  // Whatever ended the measuring, the broker gets what is on its way, and the count is told.
  const int published = sink->Finish(c.io.err);
  return measured != kExitOk ? measured : published;
}

int Video(Context& c) {
  app::App& app = c.app;
  const long count = c.options.count.value_or(1);
  const bool json = c.options.json;
  if (!json && !Emit(c, VideoCsvHeader(app.Live.VideoLine.size()))) return kExitFile;
  const FrameClock clock = StartClock(app);
  for (long n = 1; n <= count && !StopSignalled(); ++n) {
    const double at = app.pump.Timer();
    // As in video mode: a measurement first, which also tells that the line is good.
    if (com232::CheckLine(app) != wire::reply::kMeasure) return NoAnswer(c, "measuring");
    for (std::size_t first = 0; first < app.Live.VideoLine.size();
         first += live::kVideoBlockWords) {
      if (live::ReadVideoBlock(app, static_cast<std::uint16_t>(first), 0) != 1) {
        if (com232::PortLost(app)) return NoAnswer(c, "reading video");
        return Fail(
            c, kExitTimeout,
            c.portName + ": video block at " + std::to_string(first) + ": " + app.StatusText);
      }
    }
    const std::string time = IsoUtc(clock.WallAt(at));
    const double elapsed = clock.Elapsed(at);
    const std::string line = json ? VideoJson(n, time, elapsed, app.Live.VideoLine) + '\n'
                                  : VideoCsvRow(n, elapsed, time, app.Live.VideoLine);
    if (!Emit(c, line)) return kExitFile;
  }
  return kExitOk;
}

}  // namespace kvor::cli
