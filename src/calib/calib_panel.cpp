#include "calib/calib_panel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "app/activity.h"
#include "calib/calib_file.h"
#include "calib/calib_info.h"
#include "calib/xflash.h"
#include "com232/exchange.h"
#include "com232/receive.h"
#include "wire/frame.h"

namespace kvor::calib {

namespace {

using gui::Ctl;

// Which of the slope, third information word and span fields the panel shows.
void ShowFields(gui::Ui& ui, bool slope, bool thirdWord, bool span) {
  ui.SetVisible(Ctl::CalibSlope, slope);
  ui.SetVisible(Ctl::CalibInfo2, thirdWord);
  ui.SetVisible(Ctl::CalibSpan, span);
}

// The controls only the service mode offers, and those it lets the operator use.
constexpr std::array kServiceShown = {Ctl::CalibWriteInfo, Ctl::CalibWriteTable, Ctl::CalibWrite,
                                      Ctl::CalibRead};
constexpr std::array kServiceEnabled = {Ctl::CalibFileButton, Ctl::CalibFileName, Ctl::CalibInfo0,
                                        Ctl::CalibInfo1,      Ctl::CalibInfo2,    Ctl::CalibInfo3,
                                        Ctl::CalibSpan,       Ctl::CalibStart,    Ctl::CalibSlope};

constexpr std::string_view kNoFile = "No valid calib.-file selected!";

// The buttons that would start an exchange of their own. While a transfer runs they are dimmed:
// their request would take the transfer's acknowledgement as its reply (a Get would read a flash
// acknowledgement as parameters and show them), and the transfer theirs.
constexpr std::array kCompetingButtons = {
    Ctl::MainRun,  Ctl::MainVideo,           Ctl::MainSend,
    Ctl::MainGet,  Ctl::Para2Teach,          Ctl::MainReset,
    Ctl::RecStart, Ctl::ConnectTryToConnect, Ctl::ConnectChangeBaudRate};

// Marks the X-FLASH transfer as running and dims the competing buttons for one transfer; on
// every way out both go back to what they were.
class TransferGuard {
 public:
  explicit TransferGuard(app::App& app) : app_(app), running_(app, app::Activity::XFlashTransfer) {
    for (std::size_t i = 0; i < kCompetingButtons.size(); ++i) {
      wasDimmed_[i] = app_.ui.IsDimmed(kCompetingButtons[i]);
      app_.ui.SetDimmed(kCompetingButtons[i], true);
    }
  }
  ~TransferGuard() {
    for (std::size_t i = 0; i < kCompetingButtons.size(); ++i) {
      app_.ui.SetDimmed(kCompetingButtons[i], wasDimmed_[i]);
    }
  }
  TransferGuard(const TransferGuard&) = delete;
  TransferGuard& operator=(const TransferGuard&) = delete;

 private:
  app::App& app_;
  app::Running running_;
  std::array<bool, kCompetingButtons.size()> wasDimmed_{};
};

}  // namespace

InfoBlock InfoFromFields(const app::App& app) {
  const gui::Ui& ui = app.ui;
  InfoBlock info = app.Calib.CalibInfo;
  constexpr std::array kWordFields = {Ctl::CalibInfo0, Ctl::CalibInfo1, Ctl::CalibInfo2,
                                      Ctl::CalibInfo3};
  for (std::size_t i = 0; i < kWordFields.size(); ++i) {
    info[i] = static_cast<std::uint16_t>(std::clamp(ui.GetInt(kWordFields[i]), 0, 0xFFFF));
  }
  const auto put = [&info](std::size_t low, std::int32_t value) {
    info[low] = wire::LowWord(value);
    info[low + 1] = wire::HighWord(value);
  };
  put(kSpanWord, wire::TruncatedInt32(ui.GetReal(Ctl::CalibSpan)));
  put(kStartWord, wire::TruncatedInt32(ui.GetReal(Ctl::CalibStart)));
  if (app.Profile.calib == wire::CalibForm::SlopeBlock) {
    const std::uint32_t slope = wire::TruncatedUint32(ui.GetReal(Ctl::CalibSlope) * 1024.0);
    put(kSlopeWord, static_cast<std::int32_t>(slope));
  }
  return info;
}

void ShowInfoFields(app::App& app) {
  gui::Ui& ui = app.ui;
  const InfoBlock& info = app.Calib.CalibInfo;
  ui.SetInt(Ctl::CalibInfo0, info[0]);
  ui.SetInt(Ctl::CalibInfo1, info[1]);
  ui.SetInt(Ctl::CalibInfo2, info[2]);
  ui.SetInt(Ctl::CalibInfo3, info[3]);
  ui.SetReal(Ctl::CalibSpan, SpanUm(info));
  ui.SetReal(Ctl::CalibStart, StartUm(info));
}

void ShowCalibrationInfo(app::App& app) {
  gui::Ui& ui = app.ui;
  const InfoBlock& info = app.Calib.CalibInfo;
  switch (app.Profile.calib) {
    case wire::CalibForm::RangeBlock:
      if (!ReadCalibInfo(app).ok()) return;
      ShowFields(ui, false, true, true);
      ShowInfoFields(app);
      app.Calib.CalibRangeStartUm = StartUm(info);
      app.Calib.CalibRangeSpanUm = SpanUm(info);
      return;
    case wire::CalibForm::SlopeBlock:
      if (!ReadCalibInfo(app).ok()) return;
      ShowFields(ui, true, false, true);
      ShowInfoFields(app);
      ui.SetReal(Ctl::CalibSlope, Slope(info));
      return;
    case wire::CalibForm::None:
      break;
  }
  {
    ShowFields(ui, true, false, false);
    const wire::ParameterSet& set = app.Params.SetOf(app.Profile.scaleLayout);
    ui.SetInt(Ctl::CalibInfo0, app.Sensor.ModelCode);
    ui.SetInt(Ctl::CalibInfo1, 0);
    ui.SetInt(Ctl::CalibInfo2, info[2]);
    ui.SetInt(Ctl::CalibInfo3, info[3]);
    ui.SetReal(Ctl::CalibSpan, SpanUm(info));
    ui.SetReal(Ctl::CalibSlope, wire::Unsigned32(set.Get(wire::Field::UmSlope)) / 1024.0);
    ui.SetReal(Ctl::CalibStart, set.Get(wire::Field::UmOffset));
  }
}

int ReadCalibrationFile(app::App& app) {
  gui::FileSelectRequest request;
  request.startDirectory = app.Files.ProgramDir;
  request.defaultName = "XF-LINEAR.DAT";
  request.filter = "*.dat";
  request.title = "K-VOR-Calibration-File";
  request.buttonText = "Load";
  const auto path = app.ui.FileSelectPopup(request);
  if (!path) {
    app.ui.SetText(Ctl::CalibFileName, kNoFile);
    return 0;
  }

  const CalibFileForm form = FormFor(app.Profile.calib);
  const CalibFile file = ReadCalibFile(*path, form);
  if (!file.Accepted()) {
    app.ui.SetText(Ctl::CalibFileName, kNoFile);
    app::ShowOnStatusLine(app, RejectionText(file));
    return 0;
  }
  std::copy_n(file.table.begin(), file.count, app.Calib.CalibrationWords.begin());
  app.Calib.CalibrationLoaded = true;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(*path, ec);
  app.ui.SetText(Ctl::CalibFileName, (ec ? *path : full).string());
  if (form == CalibFileForm::Sections) {
    PutHeader(file.header, app.Calib.CalibInfo);
    ShowInfoFields(app);
  }
  return 1;
}

void SetServiceMode(app::App& app, bool on) {
  gui::Ui& ui = app.ui;
  app.Calib.CalibServiceMode = on;
  for (Ctl c : kServiceShown) ui.SetVisible(c, on);
  ui.SetVisible(Ctl::CalibModelText, !on);
  for (Ctl c : kServiceEnabled) ui.SetDimmed(c, !on);
}

void ShowServiceXFlashButton(app::App& app) {
  app.ui.SetVisible(Ctl::CalibRead, true);
  app.ui.SetDimmed(Ctl::CalibRead, false);
  app.ui.SetDimmed(Ctl::CalibSlope, false);
}

void CC_PICBTNSelectCalibFile(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  ReadCalibrationFile(app);
}

void CC_TEXTcalibrate(app::App& app, gui::Event event) {
  if (event != gui::Event::RightDoubleClick) return;
  SetServiceMode(app, !app.Calib.CalibServiceMode);
}

void CC_BTNWriteCalibXF(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  const TransferGuard guard(app);
  XFlashWritePlan plan;
  plan.info = app.ui.GetInt(Ctl::CalibWriteInfo) != 0;
  plan.table = app.ui.GetInt(Ctl::CalibWriteTable) != 0;
  plan.block = InfoFromFields(app);
  WriteXFlash(app, plan);
  com232::ResumeLiveMode(app);
}

void CC_BTNReadCalibXF(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  const TransferGuard guard(app);
  ReadXFlash(app);
  com232::ResumeLiveMode(app);
}

}  // namespace kvor::calib
