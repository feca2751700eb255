#include "gui/model_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/ring_items.h"
#include "program/identification.h"
#include "support/rig.h"

namespace kvor::gui {
namespace {

using wire::HardwareType;

constexpr Ctl kMillimetreFields[] = {Ctl::MainMeasuredMm,  Ctl::MainUpperTolMm,
                                     Ctl::MainLowerTolMm,  Ctl::Para1UpperTolMm,
                                     Ctl::Para1LowerTolMm, Ctl::Para2TeachMm};
constexpr int kUntouchedDecimals = 7;

class ApplyModelTest : public test::LinkFixture {
 protected:
  void SetUp() override {
    InitRingItems(ui);
    MarkDecimals();
  }

  // A value no model sets, to see which groups a model leaves alone.
  void MarkDecimals() {
    for (Ctl c : kMillimetreFields) ui.SetDecimals(c, kUntouchedDecimals);
  }

  void Identify(std::uint16_t infoKind, std::uint16_t code, std::uint16_t sub = 318,
                std::uint16_t pixels = 1024, std::uint16_t videoResolution = 1024) {
    app.Sensor.InfoKind = infoKind;
    app.Sensor.ModelCode = code;
    app.Sensor.HardwareSubVersion = sub;
    app.Sensor.PixelCount = pixels;
    app.Sensor.VideoResolution = videoResolution;
    program::ApplyIdentity(app);
  }

  std::vector<std::string> Labels(Ctl ring) const {
    std::vector<std::string> labels;
    for (const auto& item : ui.State(ring).items) labels.push_back(item.label);
    return labels;
  }

  std::vector<int> Values(Ctl ring) const {
    std::vector<int> values;
    for (const auto& item : ui.State(ring).items) values.push_back(item.value);
    return values;
  }

  // Decimal places of measured value, the two main tolerance displays, the three panel fields.
  std::array<int, 6> Decimals() const {
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = ui.State(kMillimetreFields[i]).decimals;
    return d;
  }
};

constexpr int K = kUntouchedDecimals;
using Lines = std::array<const char*, 4>;
const std::vector<std::string> kEdgeItems = {"LEFT-EDGE", "RIGHT-EDGE", "WIDTH"};
const std::vector<std::string> kPeakItems = {"LEFT-PEAK", "RIGHT-PEAK", "PEAK-TO-PEAK"};

TEST_F(ApplyModelTest, KnownModelsShowTheirTypeTextDecimalsAndEvaluationItems) {
  struct Case {
    std::uint16_t infoKind;
    std::uint16_t code;
    wire::HardwareType type;
    Lines lines;
    std::array<int, 6> decimals;
    bool peaks;
  };
  const Case cases[] = {
      {1,
       37,
       wire::HardwareType::Edge,
       {"K-VOR-MZ-37", "1024-pixel;  7.8µm pixel-pitch", "4096-subpixel;  resolution=1µm",
        "working-range = 37 +/- 2.0mm"},
       {3, 3, 3, 3, 3, 3},
       false},
      {1,
       10160,
       wire::HardwareType::Angled,
       {"K-VOR-MZ-160-WA", "1024-pixel; 7.8µm pixel-pitch", "4096-subpixel; resolution=25µm",
        "working-range = 125mm ... 215mm"},
       {2, 2, 2, 2, 2, 2},
       true},
      {1,
       10275,
       wire::HardwareType::Angled,
       {"K-VOR-MZ-275-WA", "1024-pixel; 7.8µm pixel-pitch", "4096-subpixel; resolution=55µm",
        "working-range = 200mm ... 425mm"},
       {2, 2, 2, 2, 2, 2},
       true},
      {1,
       1000,
       wire::HardwareType::Edge,
       {"K-VOR-MZ-1000", "1024-pixel; 7.8µm pixel-pitch", "2400-subpixel; resolution=400µm",
        "working-range = 448mm ...1385mm"},
       {1, 1, 1, 1, 1, 1},
       false},
      {4,
       20020,
       wire::HardwareType::KxLine,
       {"-------- K-VOR-MZ-20-KX --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=+/-2µm", "working-range = 18mm ... 22mm"},
       {3, 1, 1, K, K, K},
       false},
      {4,
       20060,
       wire::HardwareType::KxLine,
       {"-------- K-VOR-MZ-60-KX --------", "512-pixel;  12.5µm pixel-pitch",
        "1024-subpixel;  resolution=+/-50µm", "working-range = 32mm ... 80mm"},
       {2, 1, 1, K, K, K},
       false},
      {4,
       30095,
       wire::HardwareType::KxLine,
       {"-------- K-VOR-MZ-85-WA-KX --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=+/-18µm", "working-range = 70mm ... 105mm"},
       {2, 1, 1, K, K, K},
       true},
      {4,
       30070,
       wire::HardwareType::KxLine,
       {"-------- K-VOR-MZ-70-WA-KX --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=+/-25µm", "working-range = 55mm ... 100mm"},
       {2, 1, 1, K, K, K},
       true},
      {4,
       10037,
       wire::HardwareType::Angled,
       {"-------- K-VOR-MZ-37-FX-WA --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=2µm", "working-range = 55 +/- 2.0mm"},
       {K, K, K, K, K, K},
       true},
      {4,
       10275,
       wire::HardwareType::Angled,
       {"-------- K-VOR-MZ-275-FX-WA --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=100µm", "working-range = 210mm ...415mm"},
       {2, 1, 1, K, K, K},
       true},
      {4,
       135,
       wire::HardwareType::Edge,
       {"-------- K-VOR-MZ-135-FX --------", "512-pixel;  12.5µm pixel-pitch",
        "2048-subpixel;  resolution=26µm", "working-range = 112mm ...165mm"},
       {2, 1, 1, K, K, K},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "info kind " << c.infoKind << ", code " << c.code);
    MarkDecimals();
    Identify(c.infoKind, c.code);
    EXPECT_EQ(app.Profile.type, c.type);
    EXPECT_EQ(ui.GetText(Ctl::CalibModelText),
              std::string(c.lines[0]) + "\n" + c.lines[1] + "\n" + c.lines[2] + "\n" + c.lines[3]);
    EXPECT_EQ(Decimals(), c.decimals);
    EXPECT_EQ(Labels(Ctl::Para1EvalMode), c.peaks ? kPeakItems : kEdgeItems);
    EXPECT_EQ(Values(Ctl::Para1EvalMode), (std::vector<int>{0, 1, 2}));
  }
}

// Every code of the three tables, with the model name its first line must carry.
TEST(ModelTable, EveryListedCodeNamesItsModelAndType) {
  struct Case {
    std::uint16_t infoKind;
    std::uint16_t code;
    wire::HardwareType type;
    std::string line0;
  };
  std::vector<Case> cases;
  for (int size : {37, 55, 80, 110, 135, 160, 200, 275, 450}) {
    const auto code = static_cast<std::uint16_t>(size);
    const std::string name = "K-VOR-MZ-" + std::to_string(size);
    cases.push_back({1, code, wire::HardwareType::Edge, name});
    cases.push_back(
        {1, static_cast<std::uint16_t>(code + 10000), wire::HardwareType::Angled, name + "-WA"});
  }
  cases.push_back({1, 1000, wire::HardwareType::Edge, "K-VOR-MZ-1000"});
  for (int size : {20, 38, 50, 60, 120, 157, 165, 250}) {
    cases.push_back({4, static_cast<std::uint16_t>(20000 + size), wire::HardwareType::KxLine,
                     "-------- K-VOR-MZ-" + std::to_string(size) + "-KX --------"});
  }
  cases.push_back({4, 30085, wire::HardwareType::KxLine, "-------- K-VOR-MZ-85-WA-KX --------"});
  cases.push_back({4, 30095, wire::HardwareType::KxLine, "-------- K-VOR-MZ-85-WA-KX --------"});
  cases.push_back({4, 30070, wire::HardwareType::KxLine, "-------- K-VOR-MZ-70-WA-KX --------"});
  for (int size : {37, 55, 80, 110, 135, 275}) {
    const auto code = static_cast<std::uint16_t>(size);
    const std::string name = "-------- K-VOR-MZ-" + std::to_string(size) + "-FX";
    cases.push_back({4, code, wire::HardwareType::Edge, name + " --------"});
    cases.push_back({4, static_cast<std::uint16_t>(code + 10000), wire::HardwareType::Angled,
                     name + "-WA --------"});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "info kind " << c.infoKind << ", code " << c.code);
    const auto model = FindModel(c.infoKind, c.code, 318);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->type, c.type);
    EXPECT_EQ(model->lines[0], c.line0);
    const std::string_view pixels =
        c.infoKind == 1 ? "1024-pixel" : "512-pixel;  12.5µm pixel-pitch";
    EXPECT_TRUE(model->lines[1].starts_with(pixels)) << model->lines[1];
  }
}

TEST(ModelTable, CodesOfOneInfoKindAreUnknownToTheOther) {
  EXPECT_FALSE(FindModel(1, 20060, 318).has_value());
  EXPECT_FALSE(FindModel(4, 160, 318).has_value());
  EXPECT_FALSE(FindModel(4, 1000, 318).has_value());
  EXPECT_FALSE(FindModel(2, 37, 318).has_value());
  EXPECT_FALSE(FindModel(1, 11000, 318).has_value());  // the 1000 has no angled variant
}

TEST(ModelTable, The450ShowsTheLongerWorkingRangeFromSubVersion318) {
  for (std::uint16_t code : {450, 10450}) {
    EXPECT_EQ(FindModel(1, code, 317)->lines[3], "working-range = 285mm ...715mm");
    EXPECT_EQ(FindModel(1, code, 318)->lines[3], "working-range = 285mm ...800mm");
  }
  EXPECT_EQ(FindModel(1, 275, 317)->lines[3], FindModel(1, 275, 318)->lines[3]);
}

TEST_F(ApplyModelTest, UnknownModelCodeKeepsTypeAndTextOfTheModelBefore) {
  Identify(4, 20060);
  const std::string text = ui.GetText(Ctl::CalibModelText);
  Identify(4, 20061);
  EXPECT_EQ(app.Profile.type, wire::HardwareType::KxLine);
  EXPECT_EQ(ui.GetText(Ctl::CalibModelText), text);
  // The kept type still decides the rest.
  EXPECT_EQ(Labels(Ctl::Para1EvalMode), kEdgeItems);
  EXPECT_FALSE(ui.IsDimmed(Ctl::MainSend));
}

// A KX type kept from an earlier sensor does not count as measuring for an info kind 1 sensor.
TEST_F(ApplyModelTest, UnknownCodeLeavesEvaluationItemsWhenTheKeptTypeIsNotOfThisInfoKind) {
  struct Case {
    wire::HardwareType kept;
    std::uint16_t infoKind;
  };
  const Case cases[] = {{wire::HardwareType::None, 1},
                        {wire::HardwareType::None, 4},
                        {wire::HardwareType::KxLine, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kept type " << static_cast<int>(c.kept) << ", info kind " << c.infoKind);
    InitRingItems(ui);
    const std::vector<std::string> items = Labels(Ctl::Para1EvalMode);
    app.Profile.type = c.kept;
    app.Live.EvalPixelMax = 333;
    app.Live.RangeMaxMm = 444;
    Identify(c.infoKind, 12345, 318, 2048);
    EXPECT_EQ(app.Profile.type, c.kept);
    EXPECT_EQ(Labels(Ctl::Para1EvalMode), items);
    EXPECT_EQ(app.Live.EvalPixelMax, 333);
    EXPECT_EQ(app.Live.RangeMaxMm, 444);
  }
}

TEST_F(ApplyModelTest, ModelsDimTheSettingsTheirLineDoesNotHave) {
  const Ctl controls[] = {Ctl::Para1HardwareMode, Ctl::Para2TriggerThreshold, Ctl::CalibOpMode};
  struct Case {
    std::uint16_t infoKind;
    std::uint16_t code;
    std::array<bool, 3> dimmed;
  };
  // In this order, so every model follows one that dimmed differently.
  const Case cases[] = {
      {4, 20038, {true, true, true}},    {4, 110, {false, false, true}},
      {1, 110, {false, false, false}},   {4, 30085, {true, true, true}},
      {1, 10080, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "info kind " << c.infoKind << ", code " << c.code);
    Identify(c.infoKind, c.code);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ui.IsDimmed(controls[i]), c.dimmed[i]);
  }
}

TEST_F(ApplyModelTest, SubVersionDecidesTriggerItemFieldsAndPowerModes) {
  struct Case {
    std::uint16_t infoKind;
    std::uint16_t code;
    std::uint16_t sub;
    const char* triggerItem3;
    bool micrometreFields;  // third calibration word instead of slope and pixel fields
    std::vector<std::string> powerModes;
  };
  const std::vector<std::string> two = {"STATIC", "DYN-POWER"};
  const std::vector<std::string> three = {"STATIC", "DYN-POWER", "DYN-INT-TIME"};
  const Case cases[] = {
      {4, 20060, 315, "NOT USED", false, two},
      {4, 20060, 316, "LASER ON IN0-HIGH", false, three},
      {4, 20060, 317, "LASER ON IN0-HIGH", false, three},
      {4, 20060, 318, "LASER ON IN0-HIGH", true, three},
      {1, 160, 310, "NOT USED", false, two},
      {1, 160, 317, "LASER ON IN0-HIGH", false, two},
      {1, 160, 318, "LASER ON IN0-HIGH", true, two},
      {4, 10110, 318, "LASER ON IN0-HIGH", true, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", sub-version " << c.sub);
    Identify(c.infoKind, c.code, c.sub);
    EXPECT_EQ(ui.ItemCount(Ctl::Para2TriggerMode), 4);
    EXPECT_EQ(ui.ItemLabel(Ctl::Para2TriggerMode, 3), c.triggerItem3);
    EXPECT_EQ(ui.IsVisible(Ctl::CalibInfo2), c.micrometreFields);
    EXPECT_EQ(ui.IsVisible(Ctl::CalibSlope), !c.micrometreFields);
    for (Ctl px : {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para2TeachPx}) {
      EXPECT_EQ(ui.IsVisible(px), !c.micrometreFields);
    }
    EXPECT_EQ(Labels(Ctl::Para2PowerMode), c.powerModes);
    EXPECT_EQ(Values(Ctl::Para2PowerMode).back(), static_cast<int>(c.powerModes.size()) - 1);
    EXPECT_EQ(ui.IsDimmed(Ctl::Para2IntegrationTime), c.powerModes.size() == 2);
  }
}

TEST_F(ApplyModelTest, PixelCountScalesVideoAxisSamplePositionsAndLimits) {
  struct Case {
    std::uint16_t pixels;
    std::uint16_t workingPixels;
    double step;
  };
  const Case cases[] = {
      {256, 256, 1},    {1024, 1024, 4},    {2048, 2048, 8}, {2360, 2360, 10},
      {2560, 2560, 10}, {16384, 16384, 64}, {1000, 1024, 4}, {0, 1024, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " pixels");
    Identify(1, 160, 318, c.pixels);
    EXPECT_EQ(app.Profile.pixelCount, c.workingPixels);
    EXPECT_EQ(ui.GraphOf(Graph::VideoGraph).xMin, 1.0);
    EXPECT_EQ(ui.GraphOf(Graph::VideoGraph).xMax, c.workingPixels);
    for (std::size_t i = 0; i < app.Live.VideoXPositions.size(); ++i) {
      ASSERT_EQ(app.Live.VideoXPositions[i], c.step * i) << "sample " << i;
    }
    EXPECT_EQ(app.Live.EvalPixelMin, 1);
    EXPECT_EQ(app.Live.EvalPixelMax, c.workingPixels);
    EXPECT_EQ(app.Live.RangeMaxMm, c.workingPixels);
  }
}

TEST_F(ApplyModelTest, VideoResolutionWordSetsFullScaleAndSendIsEnabled) {
  ui.SetDimmed(Ctl::MainSend, true);
  Identify(1, 160, 318, 1024, 1024);
  EXPECT_EQ(app.Profile.videoMax, 1024);
  EXPECT_FALSE(ui.IsDimmed(Ctl::MainSend));
  Identify(1, 160, 318, 1024, 256);
  EXPECT_EQ(app.Profile.videoMax, 256);
  Identify(1, 160, 318, 1024, 0);
  EXPECT_EQ(app.Profile.videoMax, 256);
}

TEST_F(ApplyModelTest, OtherInfoKindsShowNoInformationAndDimSend) {
  for (std::uint16_t infoKind : {0, 2, 3, 5}) {
    SCOPED_TRACE(testing::Message() << "info kind " << infoKind);
    Identify(1, 10160, 317, 4096, 0);
    ASSERT_EQ(app.Profile.type, wire::HardwareType::Angled);
    const std::vector<std::string> evalItems = Labels(Ctl::Para1EvalMode);

    Identify(infoKind, 10160, 318, 2048, 0);
    const std::string blank(25, ' ');
    EXPECT_EQ(ui.GetText(Ctl::CalibModelText),
              "No information avialable!\n" + blank + "\n" + blank + "\n" + blank);
    EXPECT_TRUE(ui.IsDimmed(Ctl::MainSend));
    EXPECT_EQ(app.Profile.videoMax, 1024);
    EXPECT_EQ(app.Live.EvalPixelMin, 1);
    EXPECT_EQ(app.Live.EvalPixelMax, 1024);
    EXPECT_EQ(app.Live.RangeMaxMm, 1024);
    EXPECT_EQ(app.Profile.type, wire::HardwareType::Angled);
    // The video is still scaled to the sensor's pixels; nothing model-dependent changes.
    EXPECT_EQ(ui.GraphOf(Graph::VideoGraph).xMax, 2048.0);
    EXPECT_EQ(Labels(Ctl::Para1EvalMode), evalItems);
    EXPECT_TRUE(ui.IsVisible(Ctl::CalibSlope));
  }
}

}  // namespace
}  // namespace kvor::gui
