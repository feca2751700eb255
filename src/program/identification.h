// The connect sequence: is a K-VOR MZ sensor on the port, which one, and what may be done with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app.h"

namespace kvor::program {

inline constexpr int kFirmwareTextBytes = 72;

// When the echo check fails: open the connection dialog (start-up, try-to-connect), or only
// report it (going back to the old port on discard, where reopening the dialog would leave the
// operator no way out of it).
enum class OnNoEcho : std::uint8_t { OfferDialog, Report };

// The steps of the connect sequence, in order.
enum class ConnectStep : std::uint8_t {
  DummyFrame,
  EchoCheck,
  FirmwareInfo,
  HardwareInfo,
  Parameters,
  CalibrationInfo,
  Done,  // no step failed
};
// What a step is called on the status line ("hardware info") and in a sentence ("reading the
// hardware info").
std::string_view ConnectStepLabel(ConnectStep step);
std::string_view ConnectStepDoing(ConnectStep step);

struct ConnectResult {
  // A sensor of this program's family answered, was accepted, and the line stayed.
  bool accepted = false;
  // The step that got no answer or a wrong one, or lost the line (a refused sensor is no failed
  // step; a failed parameter read leaves the sensor accepted).
  ConnectStep failedAt = ConnectStep::Done;
  bool lineGone = false;  // the port went away during `failedAt`
};

// Dummy frame, echo check, firmware and hardware information, compatibility checks, the
// sensor's parameters from RAM and its calibration information; the outcome on the status line
// and in the connection dialog. A port that goes away ends the sequence at once, and the status
// line names the step it went away in.
ConnectResult ConnectSensor(app::App& app, int port, OnNoEcho onNoEcho = OnNoEcho::OfferDialog);

// Raw read of the firmware text (command 7). Returns the number of bytes that were waiting
// (72 or more on success); App::FirmwareText and StatusText take the text.
int ReadFirmwareInfo(app::App& app);

// Command 10. 1 when the hardware information was received and the model applied, else 0.
int ReadHardwareInfo(app::App& app);

// What the hardware information in App::Sensor means: its profile (the model table's facts and
// the layouts) into App::Profile, the video sample positions and the evaluation limits, and the
// panels fitted to it (gui::ApplyModel). An unknown model keeps what the profile before knew.
void ApplyIdentity(app::App& app);

// The firmware text of a raw reply: at most 72 characters, ending at the first zero byte.
std::string_view FirmwareTextOf(const std::uint8_t* bytes, int count);

}  // namespace kvor::program
