/*
 * Creates the trace file with its header line, then gives the app's LineTrace a sink that appends
 * to that file. The sink carries the file's expected size from one append to the next.
 */
#include "program/line_trace_file.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/clock_text.h"
#include "program/lifecycle.h"
#include "settings/disk_write.h"
#include "settings/safe_file.h"

namespace kvor::program {

namespace {

std::string Header() {
  return "# " + std::string(kAppName) + " " + kVersionText + " line trace, begun " +
         app::DateText() + " " + app::TimeText() +
         " (PC clock); seconds since then, port, TX written / RX frame / RX-RAW raw block / "
         "RX-DROP dropped bytes, hex\n";
}

}  // namespace

std::string LineTraceFailureText(const std::filesystem::path& file, const std::string& reason) {
  return "Line trace not written: " + file.filename().string() + ": " + reason;
}

// Either early return leaves app.Trace as it was.
app::Result StartLineTrace(app::App& app, const std::filesystem::path& file) {
  std::error_code error;
  // The link is resolved once, here; later appends go to the resolved path, so their failure text
  // names that file, not the link.
  const std::filesystem::path target = settings::FollowLinks(file, error);
  if (error) return app::Result::FileError(file, error.message());
  const std::string header = Header();
  if (const std::error_code written = settings::WriteFileSafely(target, header)) {
    return app::Result::FileError(file, written.message());
  }
  // The new file holds just the header, so the first append expects exactly that many bytes.
  std::uintmax_t size = header.size();
  // `mutable` lets the sink update its own copy of size; app is held by reference and must outlive
  // the trace.
  const auto sink = [&app, target, size](std::string_view bytes) mutable {
    std::uintmax_t after = size;
    const std::error_code appended = settings::AppendToRegularFile(target, bytes, size, after);
    size = after;
    if (appended) app::ShowOnStatusLine(app, LineTraceFailureText(target, appended.message()));
    return appended;
  };
  app.Trace = std::make_unique<app::LineTrace>(sink, app.pump.Timer());
  return app::Result::Answered();
}

void StopLineTrace(app::App& app) {
  if (!app.Trace) return;
  // Gathered lines are written out before the trace is destroyed.
  app.Trace->Flush();
  app.Trace.reset();
}

}  // namespace kvor::program
