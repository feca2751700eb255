#include "params/panel_binding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/controls.h"
#include "gui/dimming.h"
#include "wire/words.h"

namespace kvor::params {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Graph;

// How a control carries its field in one layout.
enum class Use : std::uint8_t {
  None,   // the layout does not use the control
  Both,   // written from the set and read back into it
  Shown,  // only written
};

enum class Unit : std::uint8_t {
  Whole,  // the field's integer value, unchanged
  Milli,  // shown / 1000 (32-bit fields taken unsigned), read back x 1000 with the fraction dropped
};

struct Binding {
  Ctl ctl;
  Field field;
  Unit unit;
  std::array<Use, 3> use;  // layouts A, B, C
};

constexpr Use kBoth = Use::Both;
constexpr Use kNone = Use::None;
constexpr std::array<Use, 3> kEveryLayout{kBoth, kBoth, kBoth};

// The controls that carry a field directly. What is computed with the scale (the millimetre
// fields of layouts A and C, the slope and offset fields, the main panel's tolerance displays in
// A and C) is written by ShowScaledFields / ShowCalibrationFields below.
// clang-format off
constexpr auto kBindings = std::to_array<Binding>({
    {Ctl::MainEvalBegin,         Field::EvalBegin,        Unit::Whole, kEveryLayout},
    {Ctl::MainEvalEnd,           Field::EvalEnd,          Unit::Whole, kEveryLayout},
    {Ctl::Para1EvalMode,         Field::EvalMode,         Unit::Whole, kEveryLayout},
    {Ctl::Para1UpperTolPx,       Field::UpperTolerance,   Unit::Whole, {kBoth, kNone, kBoth}},
    {Ctl::Para1LowerTolPx,       Field::LowerTolerance,   Unit::Whole, {kBoth, kNone, kBoth}},
    {Ctl::Para1UpperTolMm,       Field::UmToleranceHigh,  Unit::Milli, {kNone, kBoth, kNone}},
    {Ctl::Para1LowerTolMm,       Field::UmToleranceLow,   Unit::Milli, {kNone, kBoth, kNone}},
    {Ctl::Para1HardwareMode,     Field::HardwareMode,     Unit::Whole, {kBoth, kBoth, kNone}},
    {Ctl::Para1Polarity,         Field::Polarity,         Unit::Whole, kEveryLayout},
    {Ctl::Para1Average,          Field::Average,          Unit::Whole, kEveryLayout},
    {Ctl::Para1ZoomMode,         Field::AnalogZoomMode,   Unit::Whole, kEveryLayout},
    {Ctl::Para1AnalogMode,       Field::AnalogOutMode,    Unit::Whole, kEveryLayout},
    {Ctl::Para2Power,            Field::Power,            Unit::Whole, kEveryLayout},
    {Ctl::Para2IntegrationTime,  Field::IntegrationTime,  Unit::Milli, {kNone, kNone, kBoth}},
    {Ctl::Para2VideoThreshold,   Field::VideoThreshold,   Unit::Whole, kEveryLayout},
    {Ctl::Para2PowerMode,        Field::PowerMode,        Unit::Whole, kEveryLayout},
    {Ctl::Para2TriggerThreshold, Field::TriggerThreshold, Unit::Whole, {kBoth, kBoth, kNone}},
    {Ctl::Para2TeachPx,          Field::TeachValue,       Unit::Whole, {kBoth, kNone, kBoth}},
    {Ctl::Para2TeachMm,          Field::UmTeach,          Unit::Milli, {kNone, kBoth, kNone}},
    {Ctl::Para2TriggerMode,      Field::TriggerMode,      Unit::Whole, kEveryLayout},
    {Ctl::RecRs232Mode,          Field::Rs232Mode,        Unit::Whole, kEveryLayout},
    {Ctl::ConnectBaudRate,       Field::Rs232Baudrate,    Unit::Whole, kEveryLayout},
    {Ctl::CalibOpMode,           Field::CcdOpMode,        Unit::Whole, {kBoth, kBoth, kNone}},
    {Ctl::MainUpperTolMm,        Field::UmToleranceHigh,  Unit::Milli, {kNone, Use::Shown, kNone}},
    {Ctl::MainLowerTolMm,        Field::UmToleranceLow,   Unit::Milli, {kNone, Use::Shown, kNone}},
});
// clang-format on

// The order in which a set is corrected before it is shown. Each correction looks at its own
// field only; a field a layout lacks or does not correct is passed over.
constexpr auto kCorrectionOrder = std::to_array<Field>({
    Field::Power,
    Field::VideoThreshold,
    Field::AnalogOutMode,
    Field::Polarity,
    Field::EvalMode,
    Field::UpperTolerance,
    Field::UmToleranceHigh,
    Field::TriggerMode,
    Field::EvalBegin,
    Field::EvalEnd,
    Field::HardwareMode,
    Field::Average,
    Field::PowerMode,
    Field::Rs232Baudrate,
    Field::Rs232Mode,
    Field::AnalogZoomMode,
    Field::IntegrationTime,
    Field::UmSlope,
});

constexpr double kCursorY = 0.75;

std::size_t IndexOf(Layout layout) {
  return static_cast<std::size_t>(layout);
}

// The slope is a scale and never negative: its words are taken unsigned. Micrometre values
// (teach, tolerances, offset) are signed: a negative one shows with its minus sign, not as the
// four-thousand-odd millimetres its words would read unsigned. Either way the value read back is
// the same 32 bits.
double Unsigned(std::int32_t value) {
  return static_cast<double>(wire::Unsigned32(value));
}

void Correct(app::App& app, ParameterSet& set) {
  for (const Field field : kCorrectionOrder) {
    set.Set(field,
            wire::CorrectedForDisplay(set.layout, field, set.Get(field), app.Profile.pixelCount));
  }
}

void WriteBoundControls(gui::Ui& ui, const ParameterSet& set) {
  for (const Binding& b : kBindings) {
    if (b.use[IndexOf(set.layout)] == Use::None) continue;
    const std::int32_t value = set.Get(b.field);
    if (b.unit == Unit::Whole) {
      ui.SetInt(b.ctl, value);
    } else {
      ui.SetReal(b.ctl, value / 1000.0);
    }
  }
}

void ReadBoundControls(const gui::Ui& ui, ParameterSet& set) {
  for (const Binding& b : kBindings) {
    if (b.use[IndexOf(set.layout)] != Use::Both) continue;
    if (b.unit == Unit::Whole) {
      set.Set(b.field, ui.GetInt(b.ctl));
    } else {
      set.Set(b.field, static_cast<std::int32_t>(ScaledBack(ui.GetReal(b.ctl), 1000.0)));
    }
  }
}

struct Scale {
  double slope;   // micrometres per pixel
  double offset;  // micrometres
};

Scale ScaleOf(const ParameterSet& set) {
  return {Unsigned(set.Get(Field::UmSlope)) / 1024.0,
          static_cast<double>(set.Get(Field::UmOffset))};
}

// Layouts A and C: the millimetre fields follow the pixel fields through the set's scale.
void ShowScaledFields(gui::Ui& ui, const ParameterSet& set, Scale scale) {
  const double upperMm = set.Get(Field::UpperTolerance) * scale.slope / 1000.0;
  const double lowerMm = set.Get(Field::LowerTolerance) * scale.slope / 1000.0;
  ui.SetReal(Ctl::Para1UpperTolMm, upperMm);
  ui.SetReal(Ctl::Para1LowerTolMm, lowerMm);
  ui.SetReal(Ctl::Para2TeachMm,
             set.Get(Field::TeachValue) * scale.slope / 1000.0 + scale.offset / 1000.0);
  ui.SetReal(Ctl::MainUpperTolMm, upperMm);
  ui.SetReal(Ctl::MainLowerTolMm, lowerMm);
}

// Layouts A and C count in pixels and keep their scale (um-Slope, um-Offset); B in micrometres.
bool CountsInPixels(Layout layout) {
  return layout != Layout::B;
}

// Whether the slope and offset fields of CalibPanel carry the set's own um-Slope and um-Offset.
// From sub-version 316 on a KX sensor they show its X-FLASH calibration instead; the set's values
// are then neither shown nor read back, so a read does not take the calibration into the set.
bool CalibFieldsCarrySet(const app::App& app, Layout layout) {
  if (layout == Layout::A) return true;
  if (layout == Layout::C) return !app.Profile.newerKxFirmware;
  return false;
}

void ShowCalibrationFields(app::App& app, Layout layout, Scale scale) {
  gui::Ui& ui = app.ui;
  if (CalibFieldsCarrySet(app, layout)) {
    ui.SetReal(Ctl::CalibSlope, scale.slope);
    ui.SetReal(Ctl::CalibStart, scale.offset);
    return;
  }
  if (layout == Layout::C) {
    // Information words 8 and 9: the calibration slope x 1024, unsigned 32-bit, low word first.
    const auto slopeWords = wire::Unsigned32(wire::PairAt(app.Calib.CalibInfo, 8));
    ui.SetReal(Ctl::CalibSlope, slopeWords / 1024.0);
  } else {
    ui.SetReal(Ctl::CalibSlope, app.Live.UmScale);
  }
  ui.SetReal(Ctl::CalibStart, app.Calib.CalibRangeStartUm);
}

void ReadCalibrationFields(const app::App& app, ParameterSet& set) {
  if (!CalibFieldsCarrySet(app, set.layout)) return;
  set.Set(Field::UmSlope,
          static_cast<std::int32_t>(ScaledBack(app.ui.GetReal(Ctl::CalibSlope), 1024.0)));
  set.Set(Field::UmOffset,
          static_cast<std::int32_t>(ScaledBack(app.ui.GetReal(Ctl::CalibStart), 1.0)));
}

// The evaluation window and the measuring range on the LineGraph.
void ShowLineGraph(app::App& app, const ParameterSet& set) {
  gui::Ui& ui = app.ui;
  const double pixels = app.Profile.pixelCount;
  ui.SetXRange(Graph::LineGraph, 1.0, pixels);
  ui.SetCursor(Graph::LineGraph, gui::kEvalBeginCursor, set.Get(Field::EvalBegin), kCursorY);
  ui.SetCursor(Graph::LineGraph, gui::kEvalEndCursor, set.Get(Field::EvalEnd), kCursorY);
  ui.PlotRectangle(Graph::LineGraph, 0.0, 0.0, pixels, 1.0, gui::kLightGrey160, gui::kLightGrey160);
}

void ShowModeDimming(gui::Ui& ui, const ParameterSet& set, bool tolerancesFollowHardwareMode) {
  ui.SetDimmed(Ctl::Para2Power, gui::PowerModeDimsPower(set.Get(Field::PowerMode)));
  gui::SetToleranceFieldsDimmed(ui,
                                tolerancesFollowHardwareMode &&
                                    gui::HardwareModeDimsTolerances(set.Get(Field::HardwareMode)));
  gui::SetAnalogGroupVisible(ui, set.Get(Field::AnalogOutMode) != 0);
}

}  // namespace

std::uint32_t ScaledBack(double shown, double factor) {
  return static_cast<std::uint32_t>(wire::DropFraction(shown * factor));
}

void DrawLines(app::App& app, const wire::LineSource& source) {
  app.Live.Lines = wire::LinesOf(source, app.Profile.pixelCount, app.Profile.videoMax);
}

void DrawLinesOf(app::App& app, const ParameterSet& set) {
  DrawLines(app, wire::LineSourceOf(set));
}

void ReadParameterPanelsOf(app::App& app, Layout layout) {
  ParameterSet& set = app.Params.SetOf(layout);
  ReadBoundControls(app.ui, set);
  ReadCalibrationFields(app, set);
  DrawLinesOf(app, set);
}

void ShowParameterSetOf(app::App& app, Layout layout) {
  ParameterSet& set = app.Params.SetOf(layout);
  Correct(app, set);

  Scale scale{};
  if (CountsInPixels(layout)) {
    scale = ScaleOf(set);
    app.Live.UmScale = scale.slope;
    app.Live.UmOffset = scale.offset;
  } else {
    app.Roll.RollRangeSpanUm = app.Calib.CalibRangeSpanUm;
    app.Roll.RollRangeStartUm = app.Calib.CalibRangeStartUm;
  }
  WriteBoundControls(app.ui, set);
  if (CountsInPixels(layout)) ShowScaledFields(app.ui, set, scale);
  ShowCalibrationFields(app, layout, scale);
  DrawLinesOf(app, set);

  ShowLineGraph(app, set);
  // Layout C has no hardware mode: its tolerance fields do not follow one.
  ShowModeDimming(app.ui, set, layout != Layout::C);
  if (layout == Layout::C) {
    app.ui.SetDimmed(Ctl::Para2IntegrationTime,
                     set.Get(Field::PowerMode) == gui::kPowerDynamicIntegrationTime ||
                         !app.Profile.newerKxFirmware);
  }
  UpdateEditMarks(app);
}

void ReadParameterPanelsA(app::App& app) {
  ReadParameterPanelsOf(app, Layout::A);
}
void ReadParameterPanelsB(app::App& app) {
  ReadParameterPanelsOf(app, Layout::B);
}
void ReadParameterPanelsC(app::App& app) {
  ReadParameterPanelsOf(app, Layout::C);
}

void ShowParameterSetA(app::App& app) {
  ShowParameterSetOf(app, Layout::A);
}
void ShowParameterSetB(app::App& app) {
  ShowParameterSetOf(app, Layout::B);
}
void ShowParameterSetC(app::App& app) {
  ShowParameterSetOf(app, Layout::C);
}

void ReadParameterPanels(app::App& app) {
  ReadParameterPanelsOf(app, app.Profile.layout);
}

std::string PanelValueText(Layout layout, Field field, std::int32_t value) {
  const auto fixed = [](double v, int decimals) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, v);
    return std::string(text.data());
  };
  if (field == Field::UmSlope) return fixed(Unsigned(value) / 1024.0, 4);
  const bool milli = std::any_of(kBindings.begin(), kBindings.end(), [&](const Binding& b) {
    return b.field == field && b.unit == Unit::Milli && b.use[IndexOf(layout)] == Use::Both;
  });
  return milli ? fixed(value / 1000.0, 3) : std::to_string(value);
}

ParameterSet PanelReading(const app::App& app) {
  ParameterSet set = app.Params.SetOf(app.Profile.layout);
  ReadBoundControls(app.ui, set);
  ReadCalibrationFields(app, set);
  return set;
}

void NoteSensorHolds(app::App& app, int which, const wire::Record& record) {
  app::App::SensorHeld& held = app.Held;
  if (held.set.layout != app.Profile.layout) held = {.set = {.layout = app.Profile.layout}};
  held.set.RecordOf(which) = record;
  held.known[static_cast<std::size_t>(which)] = true;
  UpdateEditMarks(app);
}

void ForgetSensorHolds(app::App& app) {
  app.Held = {};
  UpdateEditMarks(app);
}

void UpdateEditMarks(app::App& app) {
  const Layout layout = app.Profile.layout;
  const app::App::SensorHeld& held = app.Held;
  const ParameterSet now = PanelReading(app);
  const auto differs = [&](Field field) {
    const wire::FieldSpec* found = wire::FindField(layout, field);
    return found != nullptr && held.set.layout == layout && held.known[found->record] &&
           now.Get(field) != held.set.Get(field);
  };
  // A control some layouts read and this one does not (or only shows) carries no mark.
  std::array<bool, gui::kControlCount> marked{};
  for (const Binding& b : kBindings) {
    if (b.use[IndexOf(layout)] == Use::Both && differs(b.field)) {
      marked[static_cast<std::size_t>(b.ctl)] = true;
    }
  }
  if (CalibFieldsCarrySet(app, layout)) {
    marked[static_cast<std::size_t>(Ctl::CalibSlope)] = differs(Field::UmSlope);
    marked[static_cast<std::size_t>(Ctl::CalibStart)] = differs(Field::UmOffset);
  }
  for (const Binding& b : kBindings) {
    app.ui.SetMarked(b.ctl, marked[static_cast<std::size_t>(b.ctl)]);
  }
  for (const Ctl ctl : {Ctl::CalibSlope, Ctl::CalibStart}) {
    app.ui.SetMarked(ctl, marked[static_cast<std::size_t>(ctl)]);
  }
}

void ShowParameterSet(app::App& app) {
  ShowParameterSetOf(app, app.Profile.layout);
}

}  // namespace kvor::params
