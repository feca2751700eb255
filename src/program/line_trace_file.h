// The trace of the line in a file, for service: asked for with --trace FILE (the window and the
// tool) or by the settings file's "Line Trace" key (the window; none by default).
#pragma once

#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/result.h"

namespace kvor::program {

// Starts the trace of the line (app/line_trace.h) into `file`. The file is made anew through the
// safe writer (an existing file replaced whole; a link followed to the file it names; a folder,
// device or pipe refused) with a first line naming the program, its version and when the trace
// began by the PC's clock; the trace's lines are appended to it as they gather, never through a
// link, and only while the file keeps the size the trace gave it. A trace that cannot go on
// (the disk full, the file taken away) stops, and the status line says so once. FileError with
// the file and the system's words when it cannot be made.
app::Result StartLineTrace(app::App& app, const std::filesystem::path& file);

// The trace's lines gathered so far written out, and the trace ended.
void StopLineTrace(app::App& app);

// What the status line says when the trace could not begin, or had to stop: "Line trace not
// written: trace.txt: No space left on device".
std::string LineTraceFailureText(const std::filesystem::path& file, const std::string& reason);

}  // namespace kvor::program
