// What every sub-command of kvor-mz-cli works with, and how it says that it failed.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/memory_ui.h"

namespace kvor::cli {

struct Context {
  app::App& app;
  MemoryUi& ui;
  const Options& options;
  int port;
  const std::string& portName;
  Output& io;
  // The connect sequence's refusals come as message popups: kept for its one-line message.
  bool holdPopups = false;
  std::string heldPopup;
};

// "kvor-mz-cli: MESSAGE" on one line on the error stream; returns `code`.
int Fail(Context& c, int code, const std::string& message);

// The outcome of an exchange that did not bring what was asked for: the port gone or a time-out.
int NoAnswer(Context& c, std::string_view what);

// run and video: measurement frames, video lines (cli/live_commands).
int Run(Context& c);
int Video(Context& c);

}  // namespace kvor::cli
