// The settings file as the program meets it at start-up: the input is the whole file
// MZ-Vediv.ini, read by the start's defaults-and-settings step into a program with no sensor.
// Then the file the program writes on close must read back into a second start that writes the
// very same bytes: what one run stores, the next run restores.
#include <cstddef>
#include <cstdint>

#include "gui/ring_items.h"
#include "program/app_settings.h"
#include "program/lifecycle.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {
namespace {

namespace fs = std::filesystem;

// Starts a program on `settings` as its settings file and returns the file it writes on close.
std::vector<std::uint8_t> StartAndWrite(std::span<const std::uint8_t> settings) {
  QuietApp quiet;
  FuzzApp& f = quiet.f;
  PutFile(f.app.Files.ProgramDir / program::kSettingsFileName, settings);
  gui::InitRingItems(f.ui);
  program::LoadDefaults(f.app);
  const fs::path written = ScratchDir() / "written.ini";
  Require(program::WriteSettingsFile(f.app, written), "the settings file could not be written");
  return FileBytes(written);
}

}  // namespace
}  // namespace kvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvor::fuzz;
  const std::vector<std::uint8_t> first = StartAndWrite({data, size});
  const std::vector<std::uint8_t> second = StartAndWrite(first);
  Require(first == second, "a written settings file does not restore what it was written from");
  return 0;
}
