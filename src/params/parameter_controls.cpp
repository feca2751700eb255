#include "params/parameter_controls.h"

#include <algorithm>
#include <cmath>

#include "gui/context_help.h"
#include "gui/video_plot.h"
#include "params/panel_binding.h"

namespace kvor::params {

namespace {

using gui::Ctl;
using gui::Event;
using gui::Graph;

// Where a control's help box goes: `offset` pixels right of the anchor's right edge, or of its
// left edge for the teach controls, whose help would otherwise cover the neighbouring fields.
struct HelpPlace {
  Ctl anchor;
  int offset;
  bool fromLeftEdge = false;
};

constexpr int kHelpAbove = 10;

constexpr HelpPlace kEvalModeHelp{Ctl::Para1EvalMode, 20};
constexpr HelpPlace kHardwareModeHelp{Ctl::Para1HardwareMode, 20};
constexpr HelpPlace kTriggerModeHelp{Ctl::Para2TriggerMode, 20};
constexpr HelpPlace kPolarityHelp{Ctl::Para1Polarity, 20};
constexpr HelpPlace kAverageHelp{Ctl::Para1Average, 20};
constexpr HelpPlace kAnalogModeHelp{Ctl::Para1AnalogMode, 20};
constexpr HelpPlace kZoomModeHelp{Ctl::Para1ZoomMode, 20};
constexpr HelpPlace kUpperToleranceHelp{Ctl::Para1UpperTolPx, 20};
constexpr HelpPlace kLowerToleranceHelp{Ctl::Para1LowerTolPx, 20};
constexpr HelpPlace kPowerHelp{Ctl::Para2Power, 190};
constexpr HelpPlace kIntegrationTimeHelp{Ctl::Para2IntegrationTime, 50};
constexpr HelpPlace kVideoThresholdHelp{Ctl::Para2VideoThreshold, 50};
constexpr HelpPlace kTriggerThresholdHelp{Ctl::Para2TriggerThreshold, 30};
constexpr HelpPlace kPowerModeHelp{Ctl::Para2PowerMode, 25};
constexpr HelpPlace kOpModeHelp{Ctl::CalibOpMode, 160};
constexpr HelpPlace kTeachButtonHelp{Ctl::Para2Teach, 90, true};
constexpr HelpPlace kTeachValueHelp{Ctl::Para2TeachPx, 250, true};

// Power modes of the light source.
constexpr int kDynamicPower = 1;
constexpr int kDynamicIntegrationTime = 2;

void ToggleHelp(app::App& app, const HelpPlace& place) {
  if (place.fromLeftEdge) {
    gui::ShowHelpFromLeft(app.ui, place.anchor, place.offset, kHelpAbove);
  } else {
    gui::ShowHelpBeside(app.ui, place.anchor, place.offset, kHelpAbove);
  }
}

// The callbacks that only give help.
void HelpOnly(app::App& app, Event event, const HelpPlace& place) {
  if (event == Event::RightClick) ToggleHelp(app, place);
}

std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Halfway values go away from zero (std::round); NaN counts as 0 and the result is limited so
// that it always fits the integer it is turned into.
double RoundedWhole(double value) {
  constexpr double kLimit = 9.0e15;
  if (std::isnan(value)) return 0.0;
  return std::round(std::clamp(value, -kLimit, kLimit));
}

// Model codes up to 20000 keep their scale in layout A, the KX line in layout C.
const wire::ParameterSet& ScaleSetOf(const app::App& app) {
  return app.Sensor.ModelCode < wire::kFirstKxModelCode ? app.Params.A : app.Params.C;
}

// Layouts A and C: the teach value in pixels and the bounds around it, from the millimetre field.
void ConvertTeachToPixels(app::App& app, double mm) {
  const int pixelCount = app.Sensor.PixelCount;
  const int pixels = TeachPixelsOfMm(mm, app.UmOffset, TeachScaleOf(app), pixelCount);
  app.ui.SetInt(Ctl::Para2TeachPx, pixels);

  const wire::ParameterSet& set = ScaleSetOf(app);
  const wire::PixelBounds bounds =
      wire::BoundsOf(static_cast<std::uint16_t>(pixels),
                     static_cast<std::uint16_t>(set.Get(wire::Field::UpperTolerance)),
                     static_cast<std::uint16_t>(set.Get(wire::Field::LowerTolerance)), pixelCount);
  app.Lines.TeachLine.fill(pixels);
  app.Lines.UpperBoundLine.fill(bounds.upper);
  app.Lines.LowerBoundLine.fill(bounds.lower);
}

// Layout B works in micrometres: the teach entry moves the bounds and lines directly.
void ShowTeachBoundsUm(app::App& app, double mm) {
  const wire::ParameterSet& set = app.Params.B;
  const double um = (mm < 0.0 ? 0.0 : mm) * 1000.0;
  const auto toleranceLow = static_cast<std::uint32_t>(set.Get(wire::Field::UmToleranceLow));
  const auto toleranceHigh = static_cast<std::uint32_t>(set.Get(wire::Field::UmToleranceHigh));
  wire::ThresholdLines& lines = app.Lines;
  lines.LowerBoundUm = Wrap32(DropFraction(um - toleranceLow));
  lines.UpperBoundUm = Wrap32(DropFraction(um + toleranceHigh));
  wire::RefreshVideoThresholdLine(lines, set, app.Sensor.VideoMax);
  lines.UpperBoundLine.fill(lines.UpperBoundUm);
  lines.LowerBoundLine.fill(lines.LowerBoundUm);
  lines.TriggerThresholdLine.fill(
      static_cast<std::uint16_t>(set.Get(wire::Field::TriggerThreshold)));
  lines.TeachLine.fill(Wrap32(DropFraction(um)));
}

void ConvertToleranceToPixels(app::App& app, Ctl millimetres, Ctl pixels) {
  app.ui.SetInt(pixels, TolerancePixelsOfMm(app.ui.GetReal(millimetres), TeachScaleOf(app)));
}

}  // namespace

int TeachPixelsOfMm(double mm, double offsetUm, double umPerPixel, int pixelCount) {
  double um = mm * 1000.0 - offsetUm;
  if (!(um > 0.0)) um = 0.0;  // below the offset (or not a number)
  const double pixels = RoundedWhole(um / umPerPixel);
  if (pixels > pixelCount) return pixelCount - 1;
  if (pixels == 0.0) return 1;
  return static_cast<int>(pixels);
}

std::uint16_t TolerancePixelsOfMm(double mm, double umPerPixel) {
  const double pixels = RoundedWhole(mm * 1000.0 / umPerPixel);
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(pixels));
}

double TeachScaleOf(const app::App& app) {
  auto slope = static_cast<std::uint32_t>(ScaleSetOf(app).Get(wire::Field::UmSlope));
  if (slope == 0) slope = 1;  // as the set is shown: never divide by a zero scale
  return slope / 1024.0;
}

void CC_DROPevalmode(app::App& app, Event event) {
  HelpOnly(app, event, kEvalModeHelp);
}

void CC_DROPhardware(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kHardwareModeHelp);
  } else if (event == Event::Commit) {
    SetToleranceFieldsDimmed(app.ui,
                             HardwareModeDimsTolerances(app.ui.GetInt(Ctl::Para1HardwareMode)));
  }
}

void CC_DROPtrigmode(app::App& app, Event event) {
  HelpOnly(app, event, kTriggerModeHelp);
}

void CC_DROPpolarity(app::App& app, Event event) {
  HelpOnly(app, event, kPolarityHelp);
}

void CC_DROPaverage(app::App& app, Event event) {
  HelpOnly(app, event, kAverageHelp);
}

void CC_DROPanaMode(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kAnalogModeHelp);
  } else if (event == Event::Commit) {
    SetAnalogGroupVisible(app.ui, app.ui.GetInt(Ctl::Para1AnalogMode) != 0);
  }
}

void CC_DROPzoomMode(app::App& app, Event event) {
  HelpOnly(app, event, kZoomModeHelp);
}

void CC_NEDITToleranceUP(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kUpperToleranceHelp);
  } else if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx);
  }
}

void CC_NEDITToleranceLO(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kLowerToleranceHelp);
  } else if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx);
  }
}

void CC_SLIDEpower(app::App& app, Event event) {
  HelpOnly(app, event, kPowerHelp);
}

void CC_SLIDEIntegrationTime(app::App& app, Event event) {
  HelpOnly(app, event, kIntegrationTimeHelp);
}

void CC_SLIDEVideoThreshold(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kVideoThresholdHelp);
    return;
  }
  if (event != Event::ValueChanged) return;
  const std::int64_t level =
      std::int64_t{app.Sensor.VideoMax} * app.ui.GetInt(Ctl::Para2VideoThreshold) / 100;
  app.Lines.VideoThresholdLine.fill(static_cast<std::uint16_t>(level));
  app.ui.SetVisible(gui::CtlOf(Graph::RollGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::VideoGraph), true);
  gui::PlotVideoGraph(app, app.VideoLine, app.Lines.VideoThresholdLine, app.VideoXPositions);
}

void CC_NUMTriggThreshold(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kTriggerThresholdHelp);
    return;
  }
  if (event != Event::ValueChanged) return;
  app.Lines.TriggerThresholdLine.fill(
      static_cast<std::uint16_t>(app.ui.GetInt(Ctl::Para2TriggerThreshold)));
  app.ui.SetVisible(gui::CtlOf(Graph::RollGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::VideoGraph), false);
  app.ui.SetVisible(gui::CtlOf(Graph::TriggerGraph), true);
  gui::PlotTriggerGraph(app, app.VideoLine, app.SampleIndexAxis);
}

void CC_DROPpowermode(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kPowerModeHelp);
  } else if (event == Event::Commit) {
    const int mode = app.ui.GetInt(Ctl::Para2PowerMode);
    app.ui.SetDimmed(Ctl::Para2Power, mode == kDynamicPower);
    app.ui.SetDimmed(Ctl::Para2IntegrationTime, mode == kDynamicIntegrationTime);
  }
}

void CC_DROPopmode(app::App& app, Event event) {
  HelpOnly(app, event, kOpModeHelp);
}

void CC_ButtonTeach(app::App& app, Event event) {
  HelpOnly(app, event, kTeachButtonHelp);
}

void CC_NEDITTeach(app::App& app, Event event) {
  if (event == Event::RightClick) {
    ToggleHelp(app, kTeachValueHelp);
    return;
  }
  if (event != Event::Commit) return;
  const double mm = app.ui.GetReal(Ctl::Para2TeachMm);
  // The conversion rule (as the teach button's panel read): only a layout-B sensor holds its
  // teach value in micrometres; a KX sensor with sub-version 318 or more still works in pixels.
  if (wire::ConversionLayout(app.Sensor) == wire::Layout::B) {
    ShowTeachBoundsUm(app, mm);
  } else {
    ConvertTeachToPixels(app, mm);
  }
}

}  // namespace kvor::params
