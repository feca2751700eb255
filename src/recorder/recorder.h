// The data recorder on RecorderPanel: a series of measurements into the recorder file, polled
// (RS-232 mode 0: one recorder frame per sampling interval) or as the sensor's external trigger
// sends them (mode 1); mode 2 cannot record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/app.h"
#include "app/result.h"
#include "recorder/recorder_csv.h"

namespace kvor::recorder {

inline constexpr int kMaxSamples = 32000;

void CC_PICBTNrecfile(app::App& app, gui::Event event);     // RecFileButton
void CC_CBTNStartRecord(app::App& app, gui::Event event);   // RecStart: RecordLoop, planned by
                                                            // the panel's fields
void CC_PICBTNStopRecord(app::App& app, gui::Event event);  // RecStop
void CC_NUMsample(app::App& app, gui::Event event);         // RecSamples
void CC_NUMinctime(app::App& app, gui::Event event);        // RecInterval
void CC_DROPrs232mode(app::App& app, gui::Event event);     // RecRs232Mode

// What a recording is to do, as the recorder panel's fields give it (or the tool's arguments):
// the RS-232 mode (0 polled, 1 external trigger, 2 none), the sampling interval in seconds and
// the number of samples of the polled mode, and the recorder file.
struct RecordPlan {
  int mode = 0;
  double interval = 1.0;
  int samples = 0;
  std::filesystem::path path;
};

// Records until the planned number of samples, the stop button or a time-out; the outcome in the
// state box and on the status line, and as the result: Answered (all samples taken), TimedOut,
// LineGone (the port went away), FileError (the file could not be written, the reason in the
// system's words), Stopped (the operator's Stop, or the overwrite question answered no).
app::Result RecordLoop(app::App& app, const RecordPlan& plan);

// The recorder file `file` (its bytes) as CSV. When it is the recording just made, unchanged
// since, each row carries the time its reply was taken (`time`, `elapsed_s`); any other file the
// nominal time its interval gives (`nominal_time`, `nominal_elapsed_s`).
CsvResult RecordingToCsv(const app::App& app, const std::filesystem::path& file,
                         std::string_view bytes);

// Days, hours, minutes and seconds of `seconds` in the four duration displays.
void ShowDuration(app::App& app, std::int64_t seconds);

// Writes the header (lines 1 to 7) for the plan's RS-232 mode to its file: a file error when it
// could not be written.
app::Result WriteRecorderHeader(app::App& app, const RecordPlan& plan);

}  // namespace kvor::recorder
