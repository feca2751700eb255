// The sub-commands of kvor-mz-cli, each a thin layer over the program's own operations on an
// App whose Ui is a MemoryUi. What they print goes to the streams given; the result is the
// tool's exit code (cli/arguments.h).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "app/app.h"
#include "cli/arguments.h"
#include "cli/memory_ui.h"

namespace kvor::cli {

// Where run hands each frame's JSON object besides standard output: the MQTT stream.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void Take(std::string_view json) = 0;
  // Between frames: says on `err` what happened on the way (a broker lost, connected again).
  virtual void Report(std::ostream& err) = 0;
  // At the end: kExitOk when every frame arrived, else kExitUnpublished with the count on `err`.
  virtual int Finish(std::ostream& err) = 0;
};

struct Output {
  std::ostream& out;
  std::ostream& err;      // one line per failure, "kvor-mz-cli: ..."
  bool progress = false;  // draw a progress bar on `err` (it is a terminal)
  FrameSink* frames = nullptr;
};

// Runs the command of `options` talking on `port` (the number the serial layer knows the
// device by); `portName` is how the operator named it, for the messages.
int RunCommand(app::App& app, MemoryUi& ui, const Options& options, int port,
               const std::string& portName, Output output);

}  // namespace kvor::cli
