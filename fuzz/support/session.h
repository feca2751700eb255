// What the program does on the line in the receive target, and what the seed generator records
// against the simulated sensor: the start with its connect sequence, then operations, each picked
// by one byte of the input.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {

inline constexpr int kPort = 1;  // the port the program starts on

enum class Action : std::uint8_t {
  Measure,     // command 8, decoded as a run-mode reply
  MeasureExt,  // command 0x1C, decoded as a run-mode reply
  Recorder,    // command 0x12, decoded as a recorder reply
  GetRam0,
  GetRam1,
  GetEeprom0,
  GetEeprom1,
  SendRam,  // para0 and para1 to RAM, each acknowledged
  CalibrationInfo,
  FirmwareInfo,  // raw read of the firmware text
  HardwareInfo,
  Echo,
  VideoBlock,  // raw read of one video block
  // The receive side of an external-trigger recording: the sensor's own frames queued and taken
  // one by one, a parameter send answered among them
  TriggerStream,
  kCount
};

// The program's start: item lists, defaults, the port and the connect sequence.
void StartProgram(app::App& app);

// One operation on the line, with its reply decoded as the program decodes it.
void RunAction(app::App& app, Action action);

// Picks from Action::kCount up to kPicks - 1 are raw reads of as many bytes as the next two
// bytes of the input say (signed), whatever waits.
inline constexpr int kPicks = 16;

// The receive target's run: the start, then while the line has input, one pick byte and its
// operation; the state's rules are checked after each step.
void RunSession(FuzzApp& f, InputReader& input);

}  // namespace kvor::fuzz
