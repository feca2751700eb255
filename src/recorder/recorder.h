// The data recorder on RecorderPanel: a series of measurements into the recorder file, polled
// (RS-232 mode 0: one recorder frame per sampling interval) or as the sensor's external trigger
// sends them (mode 1); mode 2 cannot record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/app.h"
#include "recorder/recorder_csv.h"

namespace kvor::recorder {

inline constexpr int kMaxSamples = 32000;

void CC_PICBTNrecfile(app::App& app, gui::Event event);     // RecFileButton
void CC_CBTNStartRecord(app::App& app, gui::Event event);   // RecStart
void CC_PICBTNStopRecord(app::App& app, gui::Event event);  // RecStop
void CC_NUMsample(app::App& app, gui::Event event);         // RecSamples
void CC_NUMinctime(app::App& app, gui::Event event);        // RecInterval
void CC_DROPrs232mode(app::App& app, gui::Event event);     // RecRs232Mode

// Records until the requested number of samples, the stop button or a time-out; the outcome in
// the state box and on the status line.
void RecordLoop(app::App& app);

// The recorder file `file` (its bytes) as CSV. When it is the recording just made, unchanged
// since, each row carries the time its reply was taken (`time`, `elapsed_s`); any other file the
// nominal time its interval gives (`nominal_time`, `nominal_elapsed_s`).
CsvResult RecordingToCsv(const app::App& app, const std::filesystem::path& file,
                         std::string_view bytes);

// Days, hours, minutes and seconds of `seconds` in the four duration displays.
void ShowDuration(app::App& app, std::int64_t seconds);

// Writes the header (lines 1 to 7) for the RS-232 mode to the recorder file. False (with the
// reason in `reason`) when the file could not be written.
bool WriteRecorderHeader(app::App& app, int mode, std::string& reason);

}  // namespace kvor::recorder
