#include "support/session.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/wait.h"
#include "calib/calib_panel.h"
#include "calib/xflash.h"
#include "com232/link_check.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "live/video_mode.h"
#include "params/transfer.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "wire/measurement.h"

namespace kvor::fuzz {

namespace {

void Measure(app::App& app, std::uint16_t code, int awaited) {
  com232::SendRequest(app, app.Link.ComPort, {.code = code, .payload = com232::Payload::Para0});
  if (!app::WaitForReply(app, app::Awaited::Code(awaited))) return;
  if (awaited == wire::reply::kRecorder) {
    wire::DecodeRecorderReply(app.Live.Measurement, app.Line.FrameData);
  } else {
    wire::DecodeRunReply(app.Live.Measurement, app.Params, code, app.Line.FrameData);
  }
}

// Video mode's own block read: the request, the raw read with the receive handler off, and the
// block's 64 samples into the video line. The start comes from the last reply's first word, which
// the input chose: one of the four real starts, or any word past the line (for the bounds).
void ReadVideoBlock(app::App& app) {
  const std::uint16_t word = app.Line.FrameData[0];
  constexpr std::uint16_t kStarts[] = {0, 64, 128, 192};
  const std::uint16_t start = (word & 0x8000) != 0 ? word : kStarts[word % 4];
  const int result = live::ReadVideoBlock(app, start, 0);
  Require(result == 0 || result == 1, "a block read gives 1 or 0");
  Require(app.Line.Pending.code == 0, "a block read leaves nothing pending");
}

void RawRead(app::App& app, InputReader& input) {
  const int length = static_cast<std::int16_t>(input.Word());
  const int port = app.Link.ComPort;
  com232::RemoveReceiveHandler(app, port);
  const int waiting = com232::PollInputQueue(app, port, length, app.pump.Timer());
  const int read = com232::ReadWaitingBytes(app, port, length);
  Require(read >= 0 && read <= waiting && read <= static_cast<int>(app.Line.RxBuffer.size()),
          "a raw read took more than was waiting or than the buffer holds");
  const std::string_view text = program::FirmwareTextOf(app.Line.RxBuffer.data(), read);
  Require(text.size() <= static_cast<std::size_t>(program::kFirmwareTextBytes) &&
              text.size() <= static_cast<std::size_t>(read),
          "the firmware text reaches past the bytes read");
  com232::InstallReceiveHandler(app, port);
}

// Takes every queued frame of the sensor's own, as the recorder does at each look.
void TakeTriggerFrames(app::App& app) {
  while (com232::TakeQueuedReply(app)) {
    Require(app.Line.ReplyCode == wire::reply::kRecorder, "a frame of the sensor's own is 0x12");
    Require(wire::ReplyCodeOf(app.Line.RxBuffer) == wire::cmd::kRecorder ||
                wire::ReplyCodeOf(app.Line.RxBuffer) == wire::cmd::kRecorderAlt,
            "a queued frame carries the recorder's code");
  }
}

void TriggerStream(app::App& app) {
  const int port = app.Link.ComPort;
  app.Line.RecorderFrames.Clear();
  app.Line.StreamCode = wire::cmd::kRecorder;
  for (int pass = 0; pass < 3; ++pass) {
    app.pump.ProcessSystemEvents();
    TakeTriggerFrames(app);
  }
  // Send, Get and Reset stay usable: their replies reach them, the sensor's frames stay queued.
  params::SendParameterFrame(app, app::TransferTarget::Ram, 0);
  TakeTriggerFrames(app);
  app.Line.StreamCode = 0;
  app.Line.RecorderFrames.Clear();
  com232::FlushInput(app, port);
  com232::InstallReceiveHandler(app, port);
}

void CheckState(const app::App& app) {
  Require(app.StatusText.size() <= app::kStatusTextMax, "StatusText longer than 72 characters");
  Require(app.FirmwareText.size() <= static_cast<std::size_t>(program::kFirmwareTextBytes),
          "FirmwareText longer than 72 characters");
  const int code = app.Line.ReplyCode;
  Require(code == wire::reply::kNone || code == wire::reply::kGeneric ||
              code == wire::reply::kMeasure || code == wire::reply::kRecorder ||
              code == wire::reply::kMeasureExt,
          "ReplyCode is no reply kind");
}

}  // namespace

void StartProgram(app::App& app) {
  app.Link.ComPort = kPort;
  program::Startup(app);
}

void RunAction(app::App& app, Action action) {
  using app::TransferTarget;
  switch (action) {
    case Action::Measure:
      if (com232::CheckLine(app) == wire::reply::kMeasure) {
        wire::DecodeRunReply(app.Live.Measurement, app.Params, wire::cmd::kMeasure,
                             app.Line.FrameData);
      }
      break;
    case Action::MeasureExt:
      Measure(app, wire::cmd::kMeasureExt, wire::reply::kMeasureExt);
      break;
    case Action::Recorder:
      Measure(app, wire::cmd::kRecorder, wire::reply::kRecorder);
      break;
    case Action::GetRam0:
      params::GetParameterFrame(app, TransferTarget::Ram, 0);
      break;
    case Action::GetRam1:
      params::GetParameterFrame(app, TransferTarget::Ram, 1);
      break;
    case Action::GetEeprom0:
      params::GetParameterFrame(app, TransferTarget::Eeprom, 0);
      break;
    case Action::GetEeprom1:
      params::GetParameterFrame(app, TransferTarget::Eeprom, 1);
      break;
    case Action::SendRam:
      params::SendParameterFrame(app, TransferTarget::Ram, 0);
      params::SendParameterFrame(app, TransferTarget::Ram, 1);
      break;
    case Action::CalibrationInfo:
      calib::ShowCalibrationInfo(app);
      break;
    case Action::FirmwareInfo:
      program::ReadFirmwareInfo(app);
      break;
    case Action::HardwareInfo:
      program::ReadHardwareInfo(app);
      break;
    case Action::Echo:
      com232::EchoCheck(app, app.Link.ComPort);
      break;
    case Action::VideoBlock:
      ReadVideoBlock(app);
      break;
    case Action::TriggerStream:
      TriggerStream(app);
      break;
    case Action::kCount:
      break;
  }
}

}  // namespace kvor::fuzz

namespace kvor::fuzz {

void RunSession(FuzzApp& f, InputReader& input) {
  StartProgram(f.app);
  CheckState(f.app);
  // Every operation waits at least one pass, and each pass takes a byte: the loop ends.
  while (!f.line.Quiet()) {
    const int pick = input.Byte() % kPicks;
    if (pick < static_cast<int>(Action::kCount)) {
      RunAction(f.app, static_cast<Action>(pick));
    } else {
      RawRead(f.app, input);
    }
    CheckState(f.app);
  }
}

}  // namespace kvor::fuzz
