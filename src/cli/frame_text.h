// What run and video print of each frame: the CSV row and the JSON object (one line each), with
// the frame's moment as seconds since the command's first request and as the PC's clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/readout.h"
#include "wire/measurement.h"
#include "wire/sensor_models.h"

namespace kvor::cli {

// The PC's clock beside the event pump's timer, taken once at the start, so that every frame's
// time follows from the timer it was taken at (the timer never jumps, the clock may).
struct FrameClock {
  std::chrono::system_clock::time_point wallStart;
  double timerStart = 0.0;
  double Elapsed(double timer) const { return timer - timerStart; }
  std::chrono::system_clock::time_point WallAt(double timer) const;
};

// "2027-01-03T03:40:00.125Z": ISO 8601 in UTC, to the millisecond.
std::string IsoUtc(std::chrono::system_clock::time_point when);

// "0.125": seconds to the millisecond.
std::string SecondsText(double seconds);

// run's CSV: the header, then one row per frame (the frame's words as decoded, then its time).
std::string RunCsvHeader();
std::string RunCsvRow(const wire::MeasurementRecord& m, double elapsed, std::string_view time);

// What the window shows of one frame.
struct ShownFrame {
  gui::ReadoutDisplays displays;
  std::optional<std::pair<double, double>> tolerancesMm;  // upper, lower
  wire::ShownDecimals decimals;                           // of the millimetre displays
};

// run's JSON object of a frame: its number (from 1), time, elapsed seconds and the displays'
// values with the decimals the window shows them with.
std::string RunJson(long frame, std::string_view time, double elapsed, const ShownFrame& shown);

// video's CSV header (line, time_s, s0..., time), a row, and the JSON object of a line.
std::string VideoCsvHeader(std::size_t samples);
std::string VideoCsvRow(long line, double elapsed, std::string_view time,
                        std::span<const std::uint16_t> samples);
std::string VideoJson(long line, std::string_view time, double elapsed,
                      std::span<const std::uint16_t> samples);

// record --json: the table of a recording's CSV (recorder/recorder_csv, with measured times)
// as JSON lines, one object per sample: "sample", "time" (ISO 8601 in UTC), "elapsed_s", then
// the recorder file's columns by their titles, numbers as numbers. `sampleSeconds` are the
// samples' times since `start`, one per row. Empty, with `why`, when the CSV is not such a table.
std::string RecordingJsonLines(std::string_view csv, std::chrono::system_clock::time_point start,
                               std::span<const double> sampleSeconds, std::string& why);

}  // namespace kvor::cli
