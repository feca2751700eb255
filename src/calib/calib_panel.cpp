#include "calib/calib_panel.h"

#include "calib/calib_info.h"
#include "calib/xflash.h"

namespace kvor::calib {

namespace {

using gui::Ctl;

// Which of the slope, third information word and span fields the panel shows.
void ShowFields(gui::Ui& ui, bool slope, bool thirdWord, bool span) {
  ui.SetVisible(Ctl::CalibSlope, slope);
  ui.SetVisible(Ctl::CalibInfo2, thirdWord);
  ui.SetVisible(Ctl::CalibSpan, span);
}

}  // namespace

void ShowInfoFields(app::App& app) {
  gui::Ui& ui = app.ui;
  const InfoBlock& info = app.CalibInfo;
  ui.SetInt(Ctl::CalibInfo0, info[0]);
  ui.SetInt(Ctl::CalibInfo1, info[1]);
  ui.SetInt(Ctl::CalibInfo2, info[2]);
  ui.SetInt(Ctl::CalibInfo3, info[3]);
  ui.SetReal(Ctl::CalibSpan, SpanUm(info));
  ui.SetReal(Ctl::CalibStart, StartUm(info));
}

void ShowCalibrationInfo(app::App& app) {
  gui::Ui& ui = app.ui;
  const InfoBlock& info = app.CalibInfo;
  const auto sub = app.Sensor.HardwareSubVersion;
  const bool kx = app.Sensor.Type == wire::HardwareType::KxLine;

  if (sub >= wire::kSubVersionLayoutB) {
    if (ReadCalibInfo(app) != 1) return;
    ShowFields(ui, false, true, true);
    ShowInfoFields(app);
    app.CalibRangeStartUm = StartUm(info);
    app.CalibRangeSpanUm = SpanUm(info);
  } else if (sub >= wire::kSubVersionKxCalib && kx) {
    if (ReadCalibInfo(app) != 1) return;
    ShowFields(ui, true, false, true);
    ShowInfoFields(app);
    ui.SetReal(Ctl::CalibSlope, Slope(info));
  } else {
    ShowFields(ui, true, false, false);
    const wire::ParameterSet& set = kx ? app.Params.C : app.Params.A;
    ui.SetInt(Ctl::CalibInfo0, app.Sensor.ModelCode);
    ui.SetInt(Ctl::CalibInfo1, 0);
    ui.SetInt(Ctl::CalibInfo2, info[2]);
    ui.SetInt(Ctl::CalibInfo3, info[3]);
    ui.SetReal(Ctl::CalibSpan, SpanUm(info));
    ui.SetReal(Ctl::CalibSlope, wire::Unsigned32(set.Get(wire::Field::UmSlope)) / 1024.0);
    ui.SetReal(Ctl::CalibStart, set.Get(wire::Field::UmOffset));
  }
}

}  // namespace kvor::calib
