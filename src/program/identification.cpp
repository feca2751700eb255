#include "program/identification.h"

#include <algorithm>
#include <array>

#include "app/wait.h"
#include "calib/calib_panel.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "gui/dimming.h"
#include "gui/model_table.h"
#include "params/panel_binding.h"
#include "params/transfer.h"
#include "program/connect_dialog.h"

namespace kvor::program {

using com232::EchoCheck;
using com232::InstallReceiveHandler;
using com232::PollInputQueue;
using com232::ReadWaitingBytes;
using com232::RemoveReceiveHandler;
using com232::SendDummyFrame;
using com232::SendRequest;

namespace {

using gui::Ctl;

constexpr double kStepPause = 0.05;

struct Family {
  std::string_view prefix;
  std::string_view refusal;  // empty: this program's own family
};
constexpr std::array<Family, 3> kFamilies = {{
    {"K-VOR-MZ", ""},
    {"K-VOR-PQ", "Incompatible hardware detected!\nPlease use K-VOR-PQ-Vediv software version!"},
    {"K-VOR-GW", "Incompatible hardware detected!\nPlease use K-VOR-GW-Vediv software version!"},
}};

constexpr std::string_view kPopupTitle = "Attention !!!";

struct StepName {
  std::string_view label;
  std::string_view doing;
};
constexpr std::array<StepName, 7> kStepNames = {{
    {"dummy frame", "sending the dummy frame"},
    {"echo check", "checking the echo"},
    {"firmware info", "reading the firmware info"},
    {"hardware info", "reading the hardware info"},
    {"parameter read", "reading the parameters"},
    {"calibration read", "reading the calibration information"},
    {"", ""},
}};

// The port went away during `step`: the status line and the dialog name the step.
ConnectResult LostDuring(app::App& app, ConnectStep step) {
  com232::ShowPortLost(app, ConnectStepLabel(step));
  return {.accepted = false, .failedAt = step, .lineGone = true};
}

// The step failed in another way; its own text stands on the status line.
ConnectResult FailedAt(app::App& app, ConnectStep step) {
  app::ShowLinkStatus(app);
  return {.accepted = false, .failedAt = step};
}

const Family* FamilyOf(std::string_view text) {
  for (const Family& f : kFamilies) {
    if (text.substr(0, f.prefix.size()) == f.prefix) return &f;
  }
  return nullptr;
}

// The echo check failed: offer the connection dialog with the values it holds as the ones to
// go back to.
void OpenConnectionDialog(app::App& app) {
  gui::Ui& ui = app.ui;
  ui.SetInt(Ctl::MainConnect, 1);
  ui.SetDimmed(Ctl::ConnectAccept, true);
  // Opened just now, the dialog's values are the ones to go back to. Already open (a connect
  // tried from it), it keeps the values it took when it opened.
  if (!ui.IsPanelVisible(gui::Panel::Connect)) program::SaveDialogValues(app);
  program::StartPortWatch(app);
  ui.ShowPanel(gui::Panel::Connect, true);
  gui::SetSensorControlsDimmed(app, 1);
}

}  // namespace

std::string_view ConnectStepLabel(ConnectStep step) {
  return kStepNames[static_cast<std::size_t>(step)].label;
}

std::string_view ConnectStepDoing(ConnectStep step) {
  return kStepNames[static_cast<std::size_t>(step)].doing;
}

std::string_view FirmwareTextOf(const std::uint8_t* bytes, int count) {
  const int n = std::clamp(count, 0, kFirmwareTextBytes);
  const auto* text = reinterpret_cast<const char*>(bytes);
  const auto* end = std::find(text, text + n, '\0');
  return {text, static_cast<std::size_t>(end - text)};
}

int ReadFirmwareInfo(app::App& app) {
  const int port = app.Link.ComPort;
  RemoveReceiveHandler(app, port);
  SendRequest(app, port, {.code = wire::cmd::kFirmwareInfo});
  app::ShowOnStatusLine(app, "Waiting for firmware info ...");
  app.ui.SetText(Ctl::ConnectStatus, "Waiting for firmware info ...");

  const int waiting = PollInputQueue(app, port, kFirmwareTextBytes, app.pump.Timer());
  const int read = ReadWaitingBytes(app, port, waiting);
  // Only bytes that really arrived make up the text; the rest of the buffer is an older reply.
  app.FirmwareText = std::string(FirmwareTextOf(app.Line.RxBuffer.data(), read));
  app::SetStatusText(app, app.FirmwareText);

  InstallReceiveHandler(app, port);
  com232::FlushInput(app, port);
  app.ports.FlushOut(port);
  com232::ExpectReply(app);
  return waiting;
}

int ReadHardwareInfo(app::App& app) {
  const int port = app.Link.ComPort;
  const com232::Exchanged info =
      com232::ExchangeOn(app, port, {.code = wire::cmd::kHardwareInfo}, app::Awaited::Any());
  if (!info.answered() || info.reply.kind != wire::reply::kGeneric) return 0;

  wire::StoreHardwareInfo(info.reply.bytes, app.Sensor);
  if (info.reply.code != wire::cmd::kHardwareInfo) return 0;
  ApplyIdentity(app);
  return 1;
}

void ApplyIdentity(app::App& app) {
  const wire::SensorProfile& p = app.Profile = wire::ProfileOf(app.Sensor, app.Profile);
  for (std::size_t i = 0; i < app.Live.VideoXPositions.size(); ++i) {
    app.Live.VideoXPositions[i] = static_cast<double>(i) * p.pixelsPerSample;
  }
  // The evaluation window and the displays' range: the whole line of a model we know, a line of
  // 1024 pixels when nothing is known of the model.
  if (!p.modelTables || p.measures) {
    const int pixels = p.modelTables ? p.pixelCount : 1024;
    app.Live.EvalPixelMin = 1;
    app.Live.EvalPixelMax = pixels;
    app.Live.RangeMaxMm = pixels;
  }
  gui::ApplyModel(app);
}

ConnectResult ConnectSensor(app::App& app, int port, OnNoEcho onNoEcho) {
  // Each step looks at the line once it is over: a port gone is what the operator must hear of,
  // not the time-out or short read it caused.
  const auto gone = [&app, port] { return app.ports.IsLost(port) || !app.ports.IsOpen(port); };
  // Whatever was known of the records of the sensor before is not known of this one.
  params::ForgetSensorHolds(app);
  SendDummyFrame(app, port);
  app.pump.Delay(kStepPause);
  if (gone()) return LostDuring(app, ConnectStep::DummyFrame);
  if (EchoCheck(app, port) != 1) {
    if (onNoEcho == OnNoEcho::OfferDialog) {
      OpenConnectionDialog(app);
    } else {
      gui::SetSensorControlsDimmed(app, 1);
    }
    if (gone()) return LostDuring(app, ConnectStep::EchoCheck);
    return FailedAt(app, ConnectStep::EchoCheck);
  }

  app.pump.Delay(kStepPause);
  if (ReadFirmwareInfo(app) < kFirmwareTextBytes) {
    if (gone()) return LostDuring(app, ConnectStep::FirmwareInfo);
    app::SetStatusText(app, "Error reading firmware-info!");
    return FailedAt(app, ConnectStep::FirmwareInfo);
  }

  const Family* family = FamilyOf(app.FirmwareText);
  const bool accepted = family != nullptr && family->refusal.empty();
  gui::SetSensorControlsDimmed(app, accepted ? 0 : 1);
  if (!accepted) {
    if (family != nullptr) app.ui.MessagePopup(kPopupTitle, family->refusal);
    app::ShowLinkStatus(app);
    return {};
  }

  app.pump.Delay(kStepPause);
  if (ReadHardwareInfo(app) == 0) {
    if (gone()) return LostDuring(app, ConnectStep::HardwareInfo);
    app::SetStatusText(app, "Error reading HARDWARE-info!");
    return FailedAt(app, ConnectStep::HardwareInfo);
  }

  if (!app.Profile.firmwareSupported) {
    app.ui.MessagePopup(kPopupTitle,
                        "Incompatible firmware-version detected!\nPlease use K-VOR-MZ-Vediv "
                        "software version 3.0x !");
    app::SetStatusText(app, "Please use K-VOR-MZ-Vediv Version 3.0x !");
    gui::SetSensorControlsDimmed(app, 1);
    app::ShowLinkStatus(app);
    return {};
  }

  app.pump.Delay(kStepPause);
  const bool recordsRead = params::GetBothRecords(app, app::TransferTarget::Ram, kStepPause).ok();
  if (gone()) return LostDuring(app, ConnectStep::Parameters);
  const std::string readStatus = app.StatusText;
  app.pump.Delay(kStepPause);

  calib::ShowCalibrationInfo(app);
  if (gone()) return LostDuring(app, ConnectStep::CalibrationInfo);
  // The set was shown before the calibration was read: the layout-B roll graph takes the
  // measuring range that read gave (a failed read leaves the range as it was).
  app.Roll.RollRangeStartUm = app.Calib.CalibRangeStartUm;
  app.Roll.RollRangeSpanUm = app.Calib.CalibRangeSpanUm;
  // A record that could not be read leaves the panels with what they held; the operator is told
  // rather than shown the firmware text as if all went well, and told which step it was.
  app::SetStatusText(
      app, recordsRead
               ? app.FirmwareText
               : readStatus + " (" + std::string(ConnectStepLabel(ConnectStep::Parameters)) + ")");
  app::ShowLinkStatus(app);
  return {.accepted = true, .failedAt = recordsRead ? ConnectStep::Done : ConnectStep::Parameters};
}

}  // namespace kvor::program
