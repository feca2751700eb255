#include "params/teach.h"

#include <algorithm>
#include <cmath>

#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/receive.h"
#include "params/panel_binding.h"
#include "params/transfer.h"
#include "wire/frame.h"
#include "wire/words.h"

namespace kvor::params {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

using gui::Ctl;
using gui::Event;

constexpr double kRecordPause = 0.1;
constexpr double kCursorY = 0.75;

// Model codes up to 20000 keep their scale in layout A, the KX line in layout C.
const ParameterSet& ScaleSetOf(const app::App& app) {
  return app.Params.SetOf(app.Profile.teachScaleLayout);
}

// Layouts A and C: the teach value in pixels, and the teach and bound lines around it with the
// set's tolerances; the threshold lines stay as they are.
void ConvertTeachToPixels(app::App& app, double mm) {
  const int pixels =
      TeachPixelsOfMm(mm, app.Live.UmOffset, TeachScaleOf(app), app.Profile.pixelCount);
  app.ui.SetInt(Ctl::Para2TeachPx, pixels);

  const ParameterSet& set = ScaleSetOf(app);
  wire::LineSource source = app.Live.Lines.source;
  source.layout = set.layout;
  source.teach = pixels;
  source.upperTolerance = set.Get(Field::UpperTolerance);
  source.lowerTolerance = set.Get(Field::LowerTolerance);
  DrawLines(app, source);
}

// Layout B works in micrometres: the teach entry moves every line of the set directly.
void ShowTeachBoundsUm(app::App& app, double mm) {
  wire::LineSource source = wire::LineSourceOf(app.Params.B);
  source.teach = wire::Wrap32(wire::DropFraction((mm < 0.0 ? 0.0 : mm) * 1000.0));
  DrawLines(app, source);
}

void ConvertToleranceToPixels(app::App& app, Ctl millimetres, Ctl pixels) {
  app.ui.SetInt(pixels, TolerancePixelsOfMm(app.ui.GetReal(millimetres), TeachScaleOf(app)));
}

}  // namespace

int TeachPixelsOfMm(double mm, double offsetUm, double umPerPixel, int pixelCount) {
  double um = mm * 1000.0 - offsetUm;
  if (!(um > 0.0)) um = 0.0;  // below the offset (or not a number)
  const double pixels = wire::RoundedWhole(um / umPerPixel);
  if (pixels > pixelCount) return pixelCount - 1;
  if (pixels == 0.0) return 1;
  return static_cast<int>(pixels);
}

std::uint16_t TolerancePixelsOfMm(double mm, double umPerPixel) {
  const double pixels = wire::RoundedWhole(mm * 1000.0 / umPerPixel);
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(pixels));
}

double TeachScaleOf(const app::App& app) {
  auto slope = static_cast<std::uint32_t>(ScaleSetOf(app).Get(Field::UmSlope));
  if (slope == 0) slope = 1;  // as the set is shown: never divide by a zero scale
  return slope / 1024.0;
}

app::Result TeachSetpoint(app::App& app) {
  app::Result result =
      com232::Exchange(app, {.code = wire::cmd::kTeach, .payload = com232::Payload::Para0},
                       app::Awaited::GenericReply(), "New setpoint value teached!")
          .result;
  if (result.ok()) {
    // The sensor chose the new teach value: fetch both records, which shows them.
    result = GetBothRecords(app, app::TransferTarget::Ram, kRecordPause);
  } else {
    app::ShowOnStatusLine(app, com232::kLineTimeoutText);
    result.reason = com232::kLineTimeoutText;
    app.StopFlag = app::StopState::Stopped;  // a sensor that does not answer ends run mode too
  }
  app.ui.SetCursor(gui::Graph::LineGraph, gui::kTeachCursor, app.Params.A.Get(Field::TeachValue),
                   kCursorY);
  return result;
}

void CC_ButtonTeach(app::App& app, Event event) {
  if (event != Event::Commit) return;
  // The sensor is sent what the panels show, read into the set its frames are made of (model
  // codes above 20000: C; else from sub-version 318 on: B; else A).
  ReadParameterPanelsOf(app, app.Profile.conversionLayout);
  TeachSetpoint(app);
  com232::ResumeLiveMode(app);
}

void CC_NEDITToleranceUP(app::App& app, Event event) {
  if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1UpperTolMm, Ctl::Para1UpperTolPx);
  }
}

void CC_NEDITToleranceLO(app::App& app, Event event) {
  if (event == Event::ValueChanged) {
    ConvertToleranceToPixels(app, Ctl::Para1LowerTolMm, Ctl::Para1LowerTolPx);
  }
}

void CC_NEDITTeach(app::App& app, Event event) {
  if (event != Event::Commit) return;
  const double mm = app.ui.GetReal(Ctl::Para2TeachMm);
  // The conversion rule (as the teach button's panel read): only a layout-B sensor holds its
  // teach value in micrometres; a KX sensor with sub-version 318 or more still works in pixels.
  if (app.Profile.conversionLayout == Layout::B) {
    ShowTeachBoundsUm(app, mm);
  } else {
    ConvertTeachToPixels(app, mm);
  }
}

}  // namespace kvor::params
