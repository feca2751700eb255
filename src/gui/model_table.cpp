#include "gui/model_table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "gui/dimming.h"
#include "wire/sensor_models.h"

namespace kvor::gui {

namespace {

// The texts of a model and, in the same row, of a second code that shares them: the angled (WA)
// variant, or for the KX line the second code of the same sensor. The rows and tables stand in
// the order of the model table's facts (wire/sensor_models), which finds a model's row.
struct ModelRow {
  std::uint16_t code;
  std::uint16_t variantCode;  // 0: none
  std::string_view line0;
  std::string_view line0Variant;
  std::string_view line1;
  std::string_view line2;
  std::string_view line3;
  std::string_view line3From318;  // empty: line 3 does not depend on the sub-version
};

constexpr std::string_view k1024PixelsWide = "1024-pixel;  7.8µm pixel-pitch";
constexpr std::string_view k1024Pixels = "1024-pixel; 7.8µm pixel-pitch";
constexpr std::string_view k512Pixels = "512-pixel;  12.5µm pixel-pitch";

// Info kind 1: the 1024-pixel sensors and their angled variants (code + 10000).
constexpr ModelRow kEdgeModels[] = {
    {37,
     10037,
     "K-VOR-MZ-37",
     "K-VOR-MZ-37-WA",
     k1024PixelsWide,
     "4096-subpixel;  resolution=1µm",
     "working-range = 37 +/- 2.0mm",
     {}},
    {55,
     10055,
     "K-VOR-MZ-55",
     "K-VOR-MZ-55-WA",
     k1024PixelsWide,
     "4096-subpixel;  resolution=3µm",
     "working-range = 55mm +/- 5.0mm",
     {}},
    {80,
     10080,
     "K-VOR-MZ-80",
     "K-VOR-MZ-80-WA",
     k1024Pixels,
     "4096-subpixel; resolution=5µm",
     "working-range = 80mm +/- 10mm",
     {}},
    {110,
     10110,
     "K-VOR-MZ-110",
     "K-VOR-MZ-110-WA",
     k1024Pixels,
     "4096-subpixel; resolution=10µm",
     "working-range = 110mm  +/- 20mm",
     {}},
    {135,
     10135,
     "K-VOR-MZ-135",
     "K-VOR-MZ-135-WA",
     k1024Pixels,
     "4096-subpixel; resolution=16µm",
     "working-range = 110mm ... 175mm",
     {}},
    {160,
     10160,
     "K-VOR-MZ-160",
     "K-VOR-MZ-160-WA",
     k1024Pixels,
     "4096-subpixel; resolution=25µm",
     "working-range = 125mm ... 215mm",
     {}},
    {200,
     10200,
     "K-VOR-MZ-200",
     "K-VOR-MZ-200-WA",
     k1024Pixels,
     "4096-subpixel; resolution=25µm",
     "working-range = 160mm ... 255mm",
     {}},
    {275,
     10275,
     "K-VOR-MZ-275",
     "K-VOR-MZ-275-WA",
     k1024Pixels,
     "4096-subpixel; resolution=55µm",
     "working-range = 200mm ... 425mm",
     {}},
    // From sub-version 318 on the sensor's firmware covers the longer range.
    {450, 10450, "K-VOR-MZ-450", "K-VOR-MZ-450-WA", k1024Pixels, "4096-subpixel; resolution=150µm",
     "working-range = 285mm ...715mm", "working-range = 285mm ...800mm"},
    {1000,
     0,
     "K-VOR-MZ-1000",
     {},
     k1024Pixels,
     "2400-subpixel; resolution=400µm",
     "working-range = 448mm ...1385mm",
     {}},
};

// Info kind 4, the KX line.
constexpr ModelRow kKxModels[] = {
    {20020,
     0,
     "-------- K-VOR-MZ-20-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-2µm",
     "working-range = 18mm ... 22mm",
     {}},
    {20038,
     0,
     "-------- K-VOR-MZ-38-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-10µm",
     "working-range = 30mm ... 50mm",
     {}},
    {20050,
     0,
     "-------- K-VOR-MZ-50-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 35mm ... 80mm",
     {}},
    {20060,
     0,
     "-------- K-VOR-MZ-60-KX --------",
     {},
     k512Pixels,
     "1024-subpixel;  resolution=+/-50µm",
     "working-range = 32mm ... 80mm",
     {}},
    {20120,
     0,
     "-------- K-VOR-MZ-120-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-60µm",
     "working-range = 60mm ... 180mm",
     {}},
    {20157,
     0,
     "-------- K-VOR-MZ-157-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.5mm",
     "working-range = 50mm ... 750mm",
     {}},
    {20165,
     0,
     "-------- K-VOR-MZ-165-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.1mm",
     "working-range = 75mm ... 275mm",
     {}},
    {20250,
     0,
     "-------- K-VOR-MZ-250-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.25mm",
     "working-range = 60mm ... 500mm",
     {}},
    {30085,
     30095,
     "-------- K-VOR-MZ-85-WA-KX --------",
     "-------- K-VOR-MZ-85-WA-KX --------",
     k512Pixels,
     "2048-subpixel;  resolution=+/-18µm",
     "working-range = 70mm ... 105mm",
     {}},
    {30070,
     0,
     "-------- K-VOR-MZ-70-WA-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 55mm ... 100mm",
     {}},
};

// Info kind 4, the FX models and their angled variants (code + 10000).
constexpr ModelRow kFxModels[] = {
    {37,
     10037,
     "-------- K-VOR-MZ-37-FX --------",
     "-------- K-VOR-MZ-37-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=2µm",
     "working-range = 55 +/- 2.0mm",
     {}},
    {55,
     10055,
     "-------- K-VOR-MZ-55-FX --------",
     "-------- K-VOR-MZ-55-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=5µm",
     "working-range = 55 +/- 5.0mm",
     {}},
    {80,
     10080,
     "-------- K-VOR-MZ-80-FX --------",
     "-------- K-VOR-MZ-80-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=9µm",
     "working-range = 80 +/- 9.0mm",
     {}},
    {110,
     10110,
     "-------- K-VOR-MZ-110-FX --------",
     "-------- K-VOR-MZ-110-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=20µm",
     "working-range = 95mm ...130mm",
     {}},
    {135,
     10135,
     "-------- K-VOR-MZ-135-FX --------",
     "-------- K-VOR-MZ-135-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=26µm",
     "working-range = 112mm ...165mm",
     {}},
    {275,
     10275,
     "-------- K-VOR-MZ-275-FX --------",
     "-------- K-VOR-MZ-275-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=100µm",
     "working-range = 210mm ...415mm",
     {}},
};

// The model table's texts, in the order of its facts.
constexpr std::array<std::span<const ModelRow>, 3> kModelTexts = {kEdgeModels, kKxModels,
                                                                  kFxModels};

// The controls of the settings a model's line may lack; a model dims those it lacks and enables
// the others, so a sensor connected after another one gets back what it has.
constexpr Ctl kModelDependentControls[] = {Ctl::Para1HardwareMode, Ctl::Para2TriggerThreshold,
                                           Ctl::CalibOpMode};

constexpr std::string_view kNoInformation = "No information avialable!";
constexpr std::string_view kBlankLine = "                         ";
static_assert(kBlankLine.size() == 25);

constexpr std::string_view kEdgeEvalModes[] = {"LEFT-EDGE", "RIGHT-EDGE", "WIDTH"};
constexpr std::string_view kPeakEvalModes[] = {"LEFT-PEAK", "RIGHT-PEAK", "PEAK-TO-PEAK"};

constexpr int kModelTriggerItem = 3;  // the trigger mode older firmware does not have
constexpr std::string_view kTriggerItemOld = "NOT USED";
constexpr std::string_view kTriggerItemNew = "LASER ON IN0-HIGH";

constexpr std::string_view kPowerModes[] = {"STATIC", "DYN-POWER", "DYN-INT-TIME"};
constexpr int kPowerModesWithoutIntegrationTime = 2;

constexpr Ctl kPixelFields[] = {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para2TeachPx};

std::string JoinLines(std::span<const std::string_view> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

void SetDecimals(Ui& ui, std::span<const Ctl> group, int places) {
  if (places == wire::kKeepDecimals) return;
  for (Ctl c : group) ui.SetDecimals(c, places);
}

void ApplyDecimals(Ui& ui, const wire::ShownDecimals& d) {
  constexpr Ctl kMeasured[] = {Ctl::MainMeasuredMm};
  constexpr Ctl kTolerances[] = {Ctl::MainUpperTolMm, Ctl::MainLowerTolMm};
  constexpr Ctl kFields[] = {Ctl::Para1UpperTolMm, Ctl::Para1LowerTolMm, Ctl::Para2TeachMm};
  SetDecimals(ui, kMeasured, d.measured);
  SetDecimals(ui, kTolerances, d.tolerances);
  SetDecimals(ui, kFields, d.fields);
}

void ApplySettings(Ui& ui, const wire::ModelSettings& has) {
  const bool present[] = {has.hardwareMode, has.triggerThreshold, has.ccdOpMode};
  for (std::size_t i = 0; i < std::size(kModelDependentControls); ++i) {
    ui.SetDimmed(kModelDependentControls[i], !present[i]);
  }
}

void SetEvaluationItems(Ui& ui, std::span<const std::string_view> labels) {
  ui.ClearItems(Ctl::Para1EvalMode);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ui.AddItem(Ctl::Para1EvalMode, labels[i], static_cast<int>(i));
  }
}

void ShowNoInformation(app::App& app) {
  constexpr std::string_view kLines[] = {kNoInformation, kBlankLine, kBlankLine, kBlankLine};
  app.ui.SetText(Ctl::CalibModelText, JoinLines(kLines));
  // Without a model we cannot know what a parameter set means to this sensor.
  app.ui.SetDimmed(Ctl::MainSend, true);
}

}  // namespace

std::optional<SensorModel> FindModel(std::uint16_t infoKind, std::uint16_t modelCode,
                                     std::uint16_t subVersion) {
  const auto facts = wire::FindModelFacts(infoKind, modelCode);
  if (!facts) return std::nullopt;
  const ModelRow& row = kModelTexts[static_cast<std::size_t>(facts->table)][facts->row];
  const bool longRange = !row.line3From318.empty() && wire::WorksInMicrometres(subVersion);
  SensorModel model;
  model.type = facts->type;
  model.lines = {facts->variant ? row.line0Variant : row.line0, row.line1, row.line2,
                 longRange ? row.line3From318 : row.line3};
  return model;
}

void ApplyModel(app::App& app) {
  const wire::SensorProfile& profile = app.Profile;
  Ui& ui = app.ui;

  // The video axis ends where the samples are drawn.
  ui.SetXRange(Graph::VideoGraph, 1.0, profile.pixelCount);
  if (!profile.modelTables) {
    ShowNoInformation(app);
    return;
  }

  // An unknown model code keeps the text, decimals and dimming of what was known before.
  if (profile.modelKnown) {
    if (const auto model =
            FindModel(app.Sensor.InfoKind, app.Sensor.ModelCode, app.Sensor.HardwareSubVersion)) {
      ui.SetText(Ctl::CalibModelText, JoinLines(model->lines));
    }
    ApplyDecimals(ui, profile.decimals);
    ApplySettings(ui, profile.settings);
  }
  if (profile.measures) SetEvaluationItems(ui, profile.peaks ? kPeakEvalModes : kEdgeEvalModes);

  ui.SetItemLabel(Ctl::Para2TriggerMode, kModelTriggerItem,
                  profile.laserOnTriggerMode ? kTriggerItemNew : kTriggerItemOld);

  // A sensor working in micrometres: pixel fields and the slope give way to the calibration range.
  ui.SetVisible(Ctl::CalibInfo2, profile.micrometres);
  ui.SetVisible(Ctl::CalibSlope, !profile.micrometres);
  for (Ctl c : kPixelFields) ui.SetVisible(c, !profile.micrometres);

  ui.ClearItems(Ctl::Para2PowerMode);
  const std::size_t powerModes =
      profile.offersIntegrationTime ? std::size(kPowerModes) : kPowerModesWithoutIntegrationTime;
  for (std::size_t i = 0; i < powerModes; ++i) {
    ui.AddItem(Ctl::Para2PowerMode, kPowerModes[i], static_cast<int>(i));
  }
  ui.SetDimmed(Ctl::Para2IntegrationTime, !profile.offersIntegrationTime);
  ui.SetDimmed(Ctl::MainSend, false);
}

}  // namespace kvor::gui
