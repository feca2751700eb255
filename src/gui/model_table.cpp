#include "gui/model_table.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "gui/dimming.h"

namespace kvor::gui {

namespace {

using wire::HardwareType;

constexpr int kKeep = kKeepDecimals;

// A model and, in the same row, a second code that shares its texts: the angled (WA) variant, or
// for the KX line the second code of the same sensor.
struct ModelRow {
  std::uint16_t code;
  std::uint16_t variantCode;  // 0: none
  std::string_view line0;
  std::string_view line0Variant;
  std::string_view line1;
  std::string_view line2;
  std::string_view line3;
  std::string_view line3From318;  // empty: line 3 does not depend on the sub-version
  ModelDecimals decimals;
};

struct ModelTable {
  std::uint16_t infoKind;
  wire::HardwareType type;
  wire::HardwareType variantType;
  std::span<const ModelRow> rows;
  std::span<const Ctl> dimmed;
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
     {},
     {3, 3, 3}},
    {55,
     10055,
     "K-VOR-MZ-55",
     "K-VOR-MZ-55-WA",
     k1024PixelsWide,
     "4096-subpixel;  resolution=3µm",
     "working-range = 55mm +/- 5.0mm",
     {},
     {3, 3, 3}},
    {80,
     10080,
     "K-VOR-MZ-80",
     "K-VOR-MZ-80-WA",
     k1024Pixels,
     "4096-subpixel; resolution=5µm",
     "working-range = 80mm +/- 10mm",
     {},
     {3, 3, 3}},
    {110,
     10110,
     "K-VOR-MZ-110",
     "K-VOR-MZ-110-WA",
     k1024Pixels,
     "4096-subpixel; resolution=10µm",
     "working-range = 110mm  +/- 20mm",
     {},
     {2, 2, 2}},
    {135,
     10135,
     "K-VOR-MZ-135",
     "K-VOR-MZ-135-WA",
     k1024Pixels,
     "4096-subpixel; resolution=16µm",
     "working-range = 110mm ... 175mm",
     {},
     {2, 2, 2}},
    {160,
     10160,
     "K-VOR-MZ-160",
     "K-VOR-MZ-160-WA",
     k1024Pixels,
     "4096-subpixel; resolution=25µm",
     "working-range = 125mm ... 215mm",
     {},
     {2, 2, 2}},
    {200,
     10200,
     "K-VOR-MZ-200",
     "K-VOR-MZ-200-WA",
     k1024Pixels,
     "4096-subpixel; resolution=25µm",
     "working-range = 160mm ... 255mm",
     {},
     {2, 2, 2}},
    {275,
     10275,
     "K-VOR-MZ-275",
     "K-VOR-MZ-275-WA",
     k1024Pixels,
     "4096-subpixel; resolution=55µm",
     "working-range = 200mm ... 425mm",
     {},
     {2, 2, 2}},
    // From sub-version 318 on the sensor's firmware covers the longer range.
    {450,
     10450,
     "K-VOR-MZ-450",
     "K-VOR-MZ-450-WA",
     k1024Pixels,
     "4096-subpixel; resolution=150µm",
     "working-range = 285mm ...715mm",
     "working-range = 285mm ...800mm",
     {1, 1, 1}},
    {1000,
     0,
     "K-VOR-MZ-1000",
     {},
     k1024Pixels,
     "2400-subpixel; resolution=400µm",
     "working-range = 448mm ...1385mm",
     {},
     {1, 1, 1}},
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
     {},
     {3, 1, kKeep}},
    {20038,
     0,
     "-------- K-VOR-MZ-38-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-10µm",
     "working-range = 30mm ... 50mm",
     {},
     {2, 1, kKeep}},
    {20050,
     0,
     "-------- K-VOR-MZ-50-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 35mm ... 80mm",
     {},
     {2, 1, kKeep}},
    {20060,
     0,
     "-------- K-VOR-MZ-60-KX --------",
     {},
     k512Pixels,
     "1024-subpixel;  resolution=+/-50µm",
     "working-range = 32mm ... 80mm",
     {},
     {2, 1, kKeep}},
    {20120,
     0,
     "-------- K-VOR-MZ-120-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-60µm",
     "working-range = 60mm ... 180mm",
     {},
     {2, 1, kKeep}},
    {20157,
     0,
     "-------- K-VOR-MZ-157-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.5mm",
     "working-range = 50mm ... 750mm",
     {},
     {1, 1, kKeep}},
    {20165,
     0,
     "-------- K-VOR-MZ-165-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.1mm",
     "working-range = 75mm ... 275mm",
     {},
     {1, 1, kKeep}},
    {20250,
     0,
     "-------- K-VOR-MZ-250-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-0.25mm",
     "working-range = 60mm ... 500mm",
     {},
     {1, 1, kKeep}},
    {30085,
     30095,
     "-------- K-VOR-MZ-85-WA-KX --------",
     "-------- K-VOR-MZ-85-WA-KX --------",
     k512Pixels,
     "2048-subpixel;  resolution=+/-18µm",
     "working-range = 70mm ... 105mm",
     {},
     {2, 1, kKeep}},
    {30070,
     0,
     "-------- K-VOR-MZ-70-WA-KX --------",
     {},
     k512Pixels,
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 55mm ... 100mm",
     {},
     {2, 1, kKeep}},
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
     {},
     {}},
    {55,
     10055,
     "-------- K-VOR-MZ-55-FX --------",
     "-------- K-VOR-MZ-55-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=5µm",
     "working-range = 55 +/- 5.0mm",
     {},
     {}},
    {80,
     10080,
     "-------- K-VOR-MZ-80-FX --------",
     "-------- K-VOR-MZ-80-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=9µm",
     "working-range = 80 +/- 9.0mm",
     {},
     {}},
    {110,
     10110,
     "-------- K-VOR-MZ-110-FX --------",
     "-------- K-VOR-MZ-110-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=20µm",
     "working-range = 95mm ...130mm",
     {},
     {2, 1, kKeep}},
    {135,
     10135,
     "-------- K-VOR-MZ-135-FX --------",
     "-------- K-VOR-MZ-135-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=26µm",
     "working-range = 112mm ...165mm",
     {},
     {2, 1, kKeep}},
    {275,
     10275,
     "-------- K-VOR-MZ-275-FX --------",
     "-------- K-VOR-MZ-275-FX-WA --------",
     k512Pixels,
     "2048-subpixel;  resolution=100µm",
     "working-range = 210mm ...415mm",
     {},
     {2, 1, kKeep}},
};

// Controls of settings that a model's line does not have; a model dims those of its table and
// enables the others, so a sensor connected after another one gets back what it has.
constexpr Ctl kModelDependentControls[] = {Ctl::Para1HardwareMode, Ctl::Para2TriggerThreshold,
                                           Ctl::CalibOpMode};
constexpr Ctl kKxDimmed[] = {Ctl::Para1HardwareMode, Ctl::Para2TriggerThreshold, Ctl::CalibOpMode};
constexpr Ctl kFxDimmed[] = {Ctl::CalibOpMode};

// Searched in this order: for info kind 4 the KX line comes before the FX models.
constexpr ModelTable kModelTables[] = {
    {1, wire::HardwareType::Edge, wire::HardwareType::Angled, kEdgeModels, {}},
    {4, wire::HardwareType::KxLine, wire::HardwareType::KxLine, kKxModels, kKxDimmed},
    {4, wire::HardwareType::Edge, wire::HardwareType::Angled, kFxModels, kFxDimmed},
};

constexpr std::string_view kNoInformation = "No information avialable!";
constexpr std::string_view kBlankLine = "                         ";
static_assert(kBlankLine.size() == 25);

constexpr PixelScale kPixelScales[] = {
    {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1280, 5},  {1536, 6},  {2048, 8},
    {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16}, {6144, 24}, {8192, 32}, {16384, 64},
};
constexpr PixelScale kUnknownPixelScale = {1024, 4};

// The angled KX sensors measure peaks like the other angled models.
constexpr std::uint16_t kAngledKxCodes[] = {30070, 30085, 30095};

constexpr std::string_view kEdgeEvalModes[] = {"LEFT-EDGE", "RIGHT-EDGE", "WIDTH"};
constexpr std::string_view kPeakEvalModes[] = {"LEFT-PEAK", "RIGHT-PEAK", "PEAK-TO-PEAK"};

constexpr int kModelTriggerItem = 3;  // the trigger mode older firmware does not have
constexpr std::string_view kTriggerItemOld = "NOT USED";
constexpr std::string_view kTriggerItemNew = "LASER ON IN0-HIGH";

constexpr std::string_view kPowerModes[] = {"STATIC", "DYN-POWER", "DYN-INT-TIME"};
constexpr int kPowerModesWithoutIntegrationTime = 2;

constexpr Ctl kPixelFields[] = {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para2TeachPx};

constexpr int kVideoResolution1024 = 1024;

template <typename T, std::size_t N>
constexpr bool Contains(const T (&list)[N], const T& value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool Contains(std::span<const Ctl> list, Ctl ctl) {
  return std::find(list.begin(), list.end(), ctl) != list.end();
}

bool HasModelTables(std::uint16_t infoKind) {
  return std::any_of(std::begin(kModelTables), std::end(kModelTables),
                     [infoKind](const ModelTable& t) { return t.infoKind == infoKind; });
}

std::string JoinLines(std::span<const std::string_view> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

void SetDecimals(Ui& ui, std::span<const Ctl> group, int places) {
  if (places == kKeepDecimals) return;
  for (Ctl c : group) ui.SetDecimals(c, places);
}

void ApplyDecimals(Ui& ui, const ModelDecimals& d) {
  constexpr Ctl kMeasured[] = {Ctl::MainMeasuredMm};
  constexpr Ctl kTolerances[] = {Ctl::MainUpperTolMm, Ctl::MainLowerTolMm};
  constexpr Ctl kFields[] = {Ctl::Para1UpperTolMm, Ctl::Para1LowerTolMm, Ctl::Para2TeachMm};
  SetDecimals(ui, kMeasured, d.measured);
  SetDecimals(ui, kTolerances, d.tolerances);
  SetDecimals(ui, kFields, d.fields);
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
  app.Live.EvalPixelMin = 1;
  app.Live.EvalPixelMax = 1024;
  app.Live.RangeMaxMm = 1024;
  app.Sensor.VideoMax = 1024;
  // Without a model we cannot know what a parameter set means to this sensor.
  app.ui.SetDimmed(Ctl::MainSend, true);
}

}  // namespace

std::optional<SensorModel> FindModel(std::uint16_t infoKind, std::uint16_t modelCode,
                                     std::uint16_t subVersion) {
  for (const ModelTable& table : kModelTables) {
    if (table.infoKind != infoKind) continue;
    for (const ModelRow& row : table.rows) {
      const bool variant = row.variantCode != 0 && row.variantCode == modelCode;
      if (row.code != modelCode && !variant) continue;
      SensorModel model;
      model.type = variant ? table.variantType : table.type;
      const bool longRange = !row.line3From318.empty() && subVersion >= wire::kSubVersionLayoutB;
      model.lines = {variant ? row.line0Variant : row.line0, row.line1, row.line2,
                     longRange ? row.line3From318 : row.line3};
      model.decimals = row.decimals;
      model.dimmed = table.dimmed;
      return model;
    }
  }
  return std::nullopt;
}

PixelScale PixelScaleFor(std::uint16_t pixelCount) {
  for (const PixelScale& s : kPixelScales) {
    if (s.pixelCount == pixelCount) return s;
  }
  return kUnknownPixelScale;
}

void ApplyModel(app::App& app) {
  wire::SensorIdentity& sensor = app.Sensor;
  Ui& ui = app.ui;

  // The pixel count is settled first, so the video axis ends where the samples are drawn.
  const PixelScale scale = PixelScaleFor(sensor.PixelCount);
  sensor.PixelCount = scale.pixelCount;
  ui.SetXRange(Graph::VideoGraph, 1.0, sensor.PixelCount);
  for (std::size_t i = 0; i < app.Live.VideoXPositions.size(); ++i) {
    app.Live.VideoXPositions[i] = static_cast<double>(i) * scale.factor;
  }

  if (!HasModelTables(sensor.InfoKind)) {
    ShowNoInformation(app);
    return;
  }

  // An unknown model code keeps the type and text of what was known before.
  if (const auto model = FindModel(sensor.InfoKind, sensor.ModelCode, sensor.HardwareSubVersion)) {
    sensor.Type = model->type;
    ui.SetText(Ctl::CalibModelText, JoinLines(model->lines));
    ApplyDecimals(ui, model->decimals);
    for (Ctl c : kModelDependentControls) ui.SetDimmed(c, Contains(model->dimmed, c));
  }

  const wire::HardwareType type = sensor.Type;
  const bool measures = type == wire::HardwareType::Edge || type == wire::HardwareType::Angled ||
                        (type == wire::HardwareType::KxLine && sensor.InfoKind == 4);
  if (measures) {
    const bool peaks =
        type == wire::HardwareType::Angled || Contains(kAngledKxCodes, sensor.ModelCode);
    SetEvaluationItems(ui, peaks ? kPeakEvalModes : kEdgeEvalModes);
    app.Live.EvalPixelMin = 1;
    app.Live.EvalPixelMax = sensor.PixelCount;
    app.Live.RangeMaxMm = sensor.PixelCount;
  }

  const std::uint16_t sub = sensor.HardwareSubVersion;
  ui.SetItemLabel(Ctl::Para2TriggerMode, kModelTriggerItem,
                  sub < wire::kSubVersionKxCalib ? kTriggerItemOld : kTriggerItemNew);

  // From 318 on the sensor works in micrometres: pixel fields and the slope give way to the
  // calibration range.
  const bool micrometres = sub >= wire::kSubVersionLayoutB;
  ui.SetVisible(Ctl::CalibInfo2, micrometres);
  ui.SetVisible(Ctl::CalibSlope, !micrometres);
  for (Ctl c : kPixelFields) ui.SetVisible(c, !micrometres);

  const bool integrationTime = IntegrationTimeOffered(sensor);
  ui.ClearItems(Ctl::Para2PowerMode);
  const std::size_t powerModes =
      integrationTime ? std::size(kPowerModes) : kPowerModesWithoutIntegrationTime;
  for (std::size_t i = 0; i < powerModes; ++i) {
    ui.AddItem(Ctl::Para2PowerMode, kPowerModes[i], static_cast<int>(i));
  }
  ui.SetDimmed(Ctl::Para2IntegrationTime, !integrationTime);

  sensor.VideoMax = sensor.VideoResolution == kVideoResolution1024 ? 1024 : 256;
  ui.SetDimmed(Ctl::MainSend, false);
}

}  // namespace kvor::gui
