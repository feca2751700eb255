#include "program/identification.h"

#include <algorithm>
#include <array>

#include "app/wait.h"
#include "calib/xflash.h"
#include "com232/link_check.h"
#include "com232/receive.h"
#include "gui/model_table.h"
#include "params/transfer.h"
#include "program/connect_dialog.h"

namespace kvor::program {

using com232::EchoCheck;
using com232::InstallReceiveHandler;
using com232::PollInputQueue;
using com232::ReadWaitingBytes;
using com232::RemoveReceiveHandler;
using com232::SendDummyFrame;
using com232::WriteFrame;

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
  program::ShowPortDevice(app);
  ui.ShowPanel(gui::Panel::Connect, true);
  SetSensorControlsDimmed(app, 1);
}

double SlopeOf(std::uint32_t slopeTimes1024) {
  return slopeTimes1024 / 1024.0;
}

void ShowCalibrationInfo(app::App& app) {
  gui::Ui& ui = app.ui;
  const auto& info = app.CalibInfo;
  const auto sub = app.Sensor.HardwareSubVersion;
  const bool kx = app.Sensor.Type == wire::HardwareType::KxLine;
  auto showWords = [&] {
    ui.SetInt(Ctl::CalibInfo0, info[0]);
    ui.SetInt(Ctl::CalibInfo1, info[1]);
    ui.SetInt(Ctl::CalibInfo2, info[2]);
    ui.SetInt(Ctl::CalibInfo3, info[3]);
    ui.SetReal(Ctl::CalibSpan, calib::InfoValue(info, 10));
    ui.SetReal(Ctl::CalibStart, calib::InfoValue(info, 12));
  };

  if (sub >= wire::kSubVersionLayoutB) {
    if (calib::ReadCalibInfo(app) != 1) return;
    ui.SetVisible(Ctl::CalibSlope, false);
    ui.SetVisible(Ctl::CalibInfo2, true);
    ui.SetVisible(Ctl::CalibSpan, true);
    showWords();
    app.CalibRangeStartUm = calib::InfoValue(info, 12);
    app.CalibRangeSpanUm = calib::InfoValue(info, 10);
  } else if (sub >= wire::kSubVersionKxCalib && kx) {
    if (calib::ReadCalibInfo(app) != 1) return;
    ui.SetVisible(Ctl::CalibSlope, true);
    ui.SetVisible(Ctl::CalibInfo2, false);
    ui.SetVisible(Ctl::CalibSpan, true);
    showWords();
    ui.SetReal(Ctl::CalibSlope, SlopeOf(static_cast<std::uint32_t>(calib::InfoValue(info, 8))));
  } else {
    ui.SetVisible(Ctl::CalibSlope, true);
    ui.SetVisible(Ctl::CalibInfo2, false);
    ui.SetVisible(Ctl::CalibSpan, false);
    const wire::ParameterSet& set = kx ? app.Params.C : app.Params.A;
    ui.SetInt(Ctl::CalibInfo0, app.Sensor.ModelCode);
    ui.SetInt(Ctl::CalibInfo1, 0);
    ui.SetInt(Ctl::CalibInfo2, info[2]);
    ui.SetInt(Ctl::CalibInfo3, info[3]);
    ui.SetReal(Ctl::CalibSpan, calib::InfoValue(info, 10));
    ui.SetReal(Ctl::CalibSlope, SlopeOf(static_cast<std::uint32_t>(set.Get(wire::Field::UmSlope))));
    ui.SetReal(Ctl::CalibStart, set.Get(wire::Field::UmOffset));
  }
}

}  // namespace

std::string_view FirmwareTextOf(const std::uint8_t* bytes, int count) {
  const int n = std::clamp(count, 0, kFirmwareTextBytes);
  const auto* text = reinterpret_cast<const char*>(bytes);
  const auto* end = std::find(text, text + n, '\0');
  return {text, static_cast<std::size_t>(end - text)};
}

void SetSensorControlsDimmed(app::App& app, int dimmed) {
  const bool dim = std::min(dimmed, 1) != 0;
  for (Ctl c : {Ctl::MainRun, Ctl::MainVideo, Ctl::MainSend, Ctl::MainGet, Ctl::Para2Teach}) {
    app.ui.SetDimmed(c, dim);
  }
}

int ReadFirmwareInfo(app::App& app) {
  const int port = app.Link.ComPort;
  RemoveReceiveHandler(app, port);
  app.ports.FlushIn(port);
  app.ports.FlushOut(port);
  app.Params.CommandWord = wire::cmd::kFirmwareInfo;
  app.Params.ArgumentWord = 0;
  wire::BuildCommandFrame(wire::cmd::kFirmwareInfo, 0, app.FrameData, app.TxBuffer);
  WriteFrame(app, port);
  app::ShowOnStatusLine(app, "Waiting for firmware info ...");
  app.ui.SetText(Ctl::ConnectStatus, "Waiting for firmware info ...");

  const int waiting = PollInputQueue(app, port, kFirmwareTextBytes, app.pump.Timer());
  const int read = ReadWaitingBytes(app, port, waiting);
  // Only bytes that really arrived make up the text; the rest of the buffer is an older reply.
  app.FirmwareText = std::string(FirmwareTextOf(app.RxBuffer.data(), read));
  app::SetStatusText(app, app.FirmwareText);

  InstallReceiveHandler(app, port);
  app.ports.FlushIn(port);
  app.ports.FlushOut(port);
  app.ReplyCode = 0;
  return waiting;
}

int ReadHardwareInfo(app::App& app) {
  const int port = app.Link.ComPort;
  app.Params.CommandWord = wire::cmd::kHardwareInfo;
  app.Params.ArgumentWord = 0;
  wire::BuildCommandFrame(wire::cmd::kHardwareInfo, 0, app.FrameData, app.TxBuffer);
  app.ports.FlushOut(port);
  app.ports.FlushIn(port);
  app.ReplyCode = 0;
  WriteFrame(app, port);
  app::WaitForReply(app, app::Awaited::Any());
  if (app.ReplyCode != wire::reply::kGeneric) return 0;

  wire::SensorIdentity& s = app.Sensor;
  for (int i = 0; i < 11; ++i) s.InfoWords[i] = wire::WordAt(&app.RxBuffer[4 + 2 * i]);
  s.InfoKind = s.InfoWords[0];
  s.PixelCount = s.InfoWords[4];
  s.CalibDataSize = s.InfoWords[5];
  s.HardwareSubVersion = s.InfoWords[8];
  s.ModelCode = s.InfoWords[9];
  s.VideoResolution = s.InfoWords[10];
  if (wire::WordAt(&app.RxBuffer[2]) != wire::cmd::kHardwareInfo) return 0;
  gui::ApplyModel(app);
  return 1;
}

void ConnectSensor(app::App& app, int port) {
  SendDummyFrame(app, port);
  app.pump.Delay(kStepPause);
  if (EchoCheck(app, port) != 1) {
    OpenConnectionDialog(app);
    app::ShowLinkStatus(app);
    return;
  }

  app.pump.Delay(kStepPause);
  if (ReadFirmwareInfo(app) < kFirmwareTextBytes) {
    app::SetStatusText(app, "Error reading firmware-info!");
    app::ShowLinkStatus(app);
    return;
  }

  const Family* family = FamilyOf(app.FirmwareText);
  const bool accepted = family != nullptr && family->refusal.empty();
  SetSensorControlsDimmed(app, accepted ? 0 : 1);
  if (!accepted) {
    if (family != nullptr) app.ui.MessagePopup(kPopupTitle, family->refusal);
    app::ShowLinkStatus(app);
    return;
  }

  app.pump.Delay(kStepPause);
  if (ReadHardwareInfo(app) == 0) {
    app::SetStatusText(app, "Error reading HARDWARE-info!");
    app::ShowLinkStatus(app);
    return;
  }

  if (app.Sensor.HardwareSubVersion < wire::kSubVersionMin) {
    app.ui.MessagePopup(kPopupTitle,
                        "Incompatible firmware-version detected!\nPlease use K-VOR-MZ-Vediv "
                        "software version 3.0x !");
    app::SetStatusText(app, "Please use K-VOR-MZ-Vediv Version 3.0x !");
    SetSensorControlsDimmed(app, 1);
    app::ShowLinkStatus(app);
    return;
  }

  app.pump.Delay(kStepPause);
  params::GetParameterFrame(app, app::TransferTarget::Ram, 0);
  app.pump.Delay(kStepPause);
  params::GetParameterFrame(app, app::TransferTarget::Ram, 1);
  app.pump.Delay(kStepPause);

  ShowCalibrationInfo(app);
  app::SetStatusText(app, app.FirmwareText);
  app::ShowLinkStatus(app);
}

}  // namespace kvor::program
