#include "params/transfer.h"

#include <system_error>

#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/receive.h"
#include "params/panel_binding.h"
#include "params/parameter_file.h"
#include "wire/frame.h"
#include "wire/parameter_words.h"

namespace kvor::params {

using wire::Layout;

namespace {

using app::TransferTarget;
using gui::Ctl;

constexpr double kRecordPause = 0.1;

// A radio switched on makes its target current; switched off, the target falls back to RAM, so
// exactly one of the three is always on.
void OnRadio(app::App& app, Ctl radio, TransferTarget target, gui::Event event) {
  if (event != gui::Event::ValueChanged) return;
  SetTransferTarget(app, app.ui.GetInt(radio) != 0 ? target : TransferTarget::Ram);
}

// The request carries the program's current copy of the record it reads or writes.
com232::Payload RecordPayload(int which) {
  return which == 0 ? com232::Payload::Para0 : com232::Payload::Para1;
}

// The exchange did not answer: the time-out text, as the result's reason too.
app::Result ReportTimeout(app::App& app, app::Result result) {
  app::SetStatusText(app, com232::kTimeoutText);
  app.ui.SetText(Ctl::ConnectStatus, app.StatusText);
  result.reason = app.StatusText;
  return result;
}

void SaveToFile(app::App& app) {
  const auto path =
      app.ui.FileSelectPopup(ParameterFileRequest(app, "K-VOR-MZ-Series Parameter File", "OK"));
  if (!path) {
    app::ShowOnStatusLine(app, "Parameter saving to file failed!");
    return;
  }
  const std::optional<Layout> layout = app.Profile.fileLayout;
  std::error_code ec;
  if (std::filesystem::exists(*path, ec)) {
    if (!app.ui.ConfirmPopup("ATTENTION!", "Parameter-File already exists - overwrite ?")) {
      app::ShowOnStatusLine(app, "Parameter not saved to file!");
      return;
    }
  }
  // Saved, over an old file or as a new one, it says so and names the file.
  app::ShowOnStatusLine(app, WriteParameterFile(app.Params, layout, *path)
                                 ? "Parameter saved to file! (" + path->filename().string() + ")"
                                 : std::string("Parameter saving to file failed!"));
}

}  // namespace

gui::FileSelectRequest ParameterFileRequest(const app::App& app, const char* title,
                                            const char* button) {
  gui::FileSelectRequest r;
  r.startDirectory = app.Files.DocumentsDir;
  r.defaultName = kParameterFileName;
  r.filter = "*.ini";
  r.title = title;
  r.buttonText = button;
  return r;
}

app::Result GetParameterFrame(app::App& app, TransferTarget source, int which) {
  app::Result result;
  if (source != TransferTarget::File) {
    const com232::Request request{
        .code = source == TransferTarget::Eeprom ? wire::cmd::kGetEeprom : wire::cmd::kGetRam,
        .argument = static_cast<std::uint16_t>(which),
        .payload = RecordPayload(which)};
    const com232::Exchanged got = com232::Exchange(app, request, app::Awaited::GenericReply(),
                                                   "Waiting for parameter-frame ...");
    if (got.answered() && got.reply.code != request.code) {
      // Some other reply (a stray acknowledgement, a reply for another request): its words are
      // not this record and must not land in the parameters.
      app::SetStatusText(app, "Parameter-frame not valid - parameters unchanged!");
      app.ui.SetText(Ctl::ConnectStatus, app.StatusText);
      result = app::Result::Refused(app.StatusText);
    } else if (got.answered()) {
      wire::DecodeParameterWords(app.Params, app.Profile, which, got.reply.words);
      app::SetStatusText(app, "Parameter-frame received! - Line Ok!");
    } else {
      result = ReportTimeout(app, got.result);
    }
    app::ShowStatus(app);
  }
  if (which == 1) ShowParameterSet(app);
  return result;
}

app::Result GetBothRecords(app::App& app, TransferTarget source, double pause) {
  // When para0 did not come, para1 is not asked for: a late para0 reply would land as para1's
  // and put para0's words into para1. Both records keep their values, and the status line tells
  // why; para1's fetch still shows the set, as a Get always does.
  app::Result first = GetParameterFrame(app, source, 0);
  if (!first.ok()) {
    ShowParameterSet(app);
    return first;
  }
  app.pump.Delay(pause);
  app::Result second = GetParameterFrame(app, source, 1);
  // The panels now show what the sensor holds of each record that came: no mark on them.
  if (source != TransferTarget::File) {
    const wire::ParameterSet shown = PanelReading(app);
    NoteSensorHolds(app, 0, shown.para0);
    if (second.ok()) NoteSensorHolds(app, 1, shown.para1);
  }
  return second;
}

app::Result SendParameterFrame(app::App& app, TransferTarget target, int which) {
  // A send empties only the input queue.
  const com232::Request request{
      .code = target == TransferTarget::Eeprom ? wire::cmd::kSendEeprom : wire::cmd::kSendRam,
      .argument = static_cast<std::uint16_t>(which),
      .payload = RecordPayload(which),
      .flush = com232::Flush::InputOnly};
  // What goes out, as it is now: an edit made while the acknowledgement is awaited is not sent.
  const wire::Record sent = app.Params.SetOf(app.Profile.layout).RecordOf(which);
  app::Result result = com232::Exchange(app, request, app::Awaited::GenericReply(),
                                        which == 0 ? "Transmit para0 ..." : "Transmit para1 ...")
                           .result;
  if (result.ok()) {
    app::SetStatusText(app, "Transmission successful - Line Ok!");
    NoteSensorHolds(app, which, sent);
  } else {
    result = ReportTimeout(app, result);
  }
  app::ShowStatus(app);
  return result;
}

void SetTransferTarget(app::App& app, TransferTarget target) {
  app.Target = target;
  app.ui.SetInt(Ctl::MainRam, target == TransferTarget::Ram ? 1 : 0);
  app.ui.SetInt(Ctl::MainEeprom, target == TransferTarget::Eeprom ? 1 : 0);
  app.ui.SetInt(Ctl::MainFile, target == TransferTarget::File ? 1 : 0);
}

void CC_BTNSend(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  app::ShowOnStatusLine(app, "Transmit...");
  ReadParameterPanels(app);
  if (app.Target == TransferTarget::File) {
    SaveToFile(app);
    return;
  }
  // Para1 goes only when para0 was acknowledged: a late acknowledgement of para0 would otherwise
  // pass for para1's, and the status line would call a failed send successful.
  if (SendParameterFrame(app, app.Target, 0).ok()) {
    app.pump.Delay(kRecordPause);
    if (SendParameterFrame(app, app.Target, 1).ok()) {
      // Where it went: the sensor's working memory, or the one it starts from.
      app::ShowOnStatusLine(app, app.Target == TransferTarget::Eeprom
                                     ? "Transmission successful - Line Ok! (EEPROM)"
                                     : "Transmission successful - Line Ok! (RAM)");
    }
  }
  com232::ResumeLiveMode(app);
}

void CC_BTNGet(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  const TransferTarget source = app.Target;
  if (source == TransferTarget::File) {
    const auto path =
        app.ui.FileSelectPopup(ParameterFileRequest(app, "K-VOR-MZ-Series-Parameter-File", "Load"));
    if (!path) {
      app::ShowOnStatusLine(app, "Parameter not read from file!");
      return;
    }
    if (ReadParameterFile(app.Params, app.Profile.fileLayout, *path).status !=
        ParameterFileStatus::kRead) {
      app::ShowOnStatusLine(app, "Parameter not read from file!");
      return;
    }
    app::ShowOnStatusLine(app, "Parameter read from file!");
  }
  GetBothRecords(app, source, kRecordPause);
  app.pump.Delay(kRecordPause);
  if (source != TransferTarget::File) com232::ResumeLiveMode(app);
}

void CC_RBTRam(app::App& app, gui::Event event) {
  OnRadio(app, Ctl::MainRam, TransferTarget::Ram, event);
}
void CC_RBTEeprom(app::App& app, gui::Event event) {
  OnRadio(app, Ctl::MainEeprom, TransferTarget::Eeprom, event);
}
void CC_RBTFile(app::App& app, gui::Event event) {
  OnRadio(app, Ctl::MainFile, TransferTarget::File, event);
}

}  // namespace kvor::params
