#include "params/parameter_controls.h"

#include <algorithm>
#include <cmath>

#include "gui/context_help.h"
#include "gui/dimming.h"
#include "gui/video_plot.h"
#include "params/panel_binding.h"

namespace kvor::params {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Event;
using gui::Graph;

// The callbacks that only give help.
void HelpOnly(app::App& app, Event event, Ctl anchor) {
  if (event == Event::RightClick) gui::ToggleHelpOf(app.ui, anchor);
}

// Halfway values go away from zero (std::round); NaN counts as 0 and the result is limited so
// that it always fits the integer it is turned into.
double RoundedWhole(double value) {
  constexpr double kLimit = 9.0e15;
  if (std::isnan(value)) return 0.0;
  return std::round(std::clamp(value, -kLimit, kLimit));
}

// Model codes up to 20000 keep their scale in layout A, the KX line in layout C.
const ParameterSet& ScaleSetOf(const app::App& app) {
  return app.Sensor.ModelCode < wire::kFirstKxModelCode ? app.Params.A : app.Params.C;
}

// Layouts A and C: the teach value in pixels and the bounds around it, from the millimetre field.
void ConvertTeachToPixels(app::App& app, double mm) {
  const int pixelCount = app.Sensor.PixelCount;
  const int pixels = TeachPixelsOfMm(mm, app.UmOffset, TeachScaleOf(app), pixelCount);
  app.ui.SetInt(Ctl::Para2TeachPx, pixels);

  const ParameterSet& set = ScaleSetOf(app);
  const wire::PixelBounds bounds =
      wire::BoundsOf(static_cast<std::uint16_t>(pixels),
                     static_cast<std::uint16_t>(set.Get(Field::UpperTolerance)),
                     static_cast<std::uint16_t>(set.Get(Field::LowerTolerance)), pixelCount);
  app.Lines.TeachLine.fill(pixels);
  app.Lines.UpperBoundLine.fill(bounds.upper);
  app.Lines.LowerBoundLine.fill(bounds.lower);
}

// Layout B works in micrometres: the teach entry moves the bounds and lines directly.
void ShowTeachBoundsUm(app::App& app, double mm) {
  const ParameterSet& set = app.Params.B;
  const double um = (mm < 0.0 ? 0.0 : mm) * 1000.0;
  const auto toleranceLow = static_cast<std::uint32_t>(set.Get(Field::UmToleranceLow));
  const auto toleranceHigh = static_cast<std::uint32_t>(set.Get(Field::UmToleranceHigh));
  wire::ThresholdLines& lines = app.Lines;
  lines.LowerBoundUm = wire::Wrap32(DropFraction(um - toleranceLow));
  lines.UpperBoundUm = wire::Wrap32(DropFraction(um + toleranceHigh));
  wire::RefreshVideoThresholdLine(lines, set, app.Sensor.VideoMax);
  lines.UpperBoundLine.fill(lines.UpperBoundUm);
  lines.LowerBoundLine.fill(lines.LowerBoundUm);
  lines.TriggerThresholdLine.fill(static_cast<std::uint16_t>(set.Get(Field::TriggerThreshold)));
  lines.TeachLine.fill(wire::Wrap32(DropFraction(um)));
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
  auto slope = static_cast<std::uint32_t>(ScaleSetOf(app).Get(Field::UmSlope));
  if (slope == 0) slope = 1;  // as the set is shown: never divide by a zero scale
  return slope / 1024.0;
}

void CC_DROPevalmode(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para1EvalMode);
}

void CC_DROPhardware(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para1HardwareMode);
  } else if (event == Event::Commit) {
    gui::SetToleranceFieldsDimmed(
        app.ui, gui::HardwareModeDimsTolerances(app.ui.GetInt(Ctl::Para1HardwareMode)));
  }
}

void CC_DROPtrigmode(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para2TriggerMode);
}

void CC_DROPpolarity(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para1Polarity);
}

void CC_DROPaverage(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para1Average);
}

void CC_DROPanaMode(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para1AnalogMode);
  } else if (event == Event::Commit) {
    gui::SetAnalogGroupVisible(app.ui, app.ui.GetInt(Ctl::Para1AnalogMode) != 0);
  }
}

void CC_DROPzoomMode(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para1ZoomMode);
}

void CC_NEDITToleranceUP(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para1UpperTolPx);
  } else if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx);
  }
}

void CC_NEDITToleranceLO(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para1LowerTolPx);
  } else if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx);
  }
}

void CC_SLIDEpower(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para2Power);
}

void CC_SLIDEIntegrationTime(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para2IntegrationTime);
}

void CC_SLIDEVideoThreshold(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para2VideoThreshold);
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
    gui::ToggleHelpOf(app.ui, Ctl::Para2TriggerThreshold);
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
    gui::ToggleHelpOf(app.ui, Ctl::Para2PowerMode);
  } else if (event == Event::Commit) {
    gui::ApplyPowerModeChoice(app.ui, app.ui.GetInt(Ctl::Para2PowerMode));
  }
}

void CC_DROPopmode(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::CalibOpMode);
}

void CC_ButtonTeach(app::App& app, Event event) {
  HelpOnly(app, event, Ctl::Para2Teach);
}

void CC_NEDITTeach(app::App& app, Event event) {
  if (event == Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::Para2TeachPx);
    return;
  }
  if (event != Event::Commit) return;
  const double mm = app.ui.GetReal(Ctl::Para2TeachMm);
  // The conversion rule (as the teach button's panel read): only a layout-B sensor holds its
  // teach value in micrometres; a KX sensor with sub-version 318 or more still works in pixels.
  if (wire::ConversionLayout(app.Sensor) == Layout::B) {
    ShowTeachBoundsUm(app, mm);
  } else {
    ConvertTeachToPixels(app, mm);
  }
}

}  // namespace kvor::params
