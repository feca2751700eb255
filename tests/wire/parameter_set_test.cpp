#include "wire/parameter_set.h"
#include "wire/sensor_profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "support/parameter_names.h"

namespace kvor::wire {
namespace {

using enum Field;

std::vector<std::string_view> KeysOf(Layout layout) {
  std::vector<std::string_view> keys;
  for (const FieldSpec& fieldSpec : FieldsOf(layout)) keys.push_back(fieldSpec.key);
  return keys;
}

// Files store fields under these keys, so a misspelt or reordered key breaks every stored set.
TEST(ParameterLayouts, ListTheirKeysInDeviceTableOrder) {
  using Keys = std::vector<std::string_view>;
  EXPECT_EQ(KeysOf(Layout::A), (Keys{"Power",
                                     "Power-Mode",
                                     "Polarity",
                                     "Eval-Mode",
                                     "Eval-Begin",
                                     "Eval-End",
                                     "Teach-Value",
                                     "Upper-Tolerance",
                                     "Lower-Tolerance",
                                     "Average",
                                     "Trigger-Mode",
                                     "Analog-Out-Mode",
                                     "CCD-OP-Mode",
                                     "Hardware-Mode",
                                     "Video-Threshold",
                                     "Trigger-Threshold",
                                     "RS-232-Mode",
                                     "RS-232-Baudrate",
                                     "Analog-Zoom-Mode",
                                     "Para4",
                                     "Para5",
                                     "Para6",
                                     "Para7",
                                     "Para8",
                                     "Para9",
                                     "Para10",
                                     "um-Slope",
                                     "um-Offset"}));
  EXPECT_EQ(KeysOf(Layout::B), (Keys{"Power",
                                     "Power-Mode",
                                     "Polarity",
                                     "Eval-Mode",
                                     "Eval-Begin",
                                     "Eval-End",
                                     "Average",
                                     "Trigger-Mode",
                                     "um-Teach",
                                     "um-Tolerance-High",
                                     "um-Tolerance-Low",
                                     "Video-Threshold",
                                     "Trigger-Threshold",
                                     "RS-232-Mode",
                                     "RS-232-Baudrate",
                                     "Analog-Zoom-Mode",
                                     "Analog-Out-Mode",
                                     "CCD-OP-Mode",
                                     "Hardware-Mode",
                                     "Para7",
                                     "Para8",
                                     "Para9",
                                     "Para10",
                                     "Para11",
                                     "Para12",
                                     "Para13",
                                     "Para14"}));
  EXPECT_EQ(KeysOf(Layout::C), (Keys{"Power",
                                     "Power-Mode",
                                     "Polarity",
                                     "Eval-Mode",
                                     "Eval-Begin",
                                     "Eval-End",
                                     "Teach-Value",
                                     "Upper-Tolerance",
                                     "Lower-Tolerance",
                                     "Average",
                                     "Trigger-Mode",
                                     "Analog-Out-Mode",
                                     "Analog-Zoom-Mode",
                                     "Video-Threshold",
                                     "Integration-Time",
                                     "Trigger-Threshold",
                                     "RS-232-Mode",
                                     "RS-232-Baudrate",
                                     "Para3",
                                     "Para4",
                                     "Para5",
                                     "Para6",
                                     "Para7",
                                     "Para8",
                                     "Para9",
                                     "Para10",
                                     "um-Slope",
                                     "um-Offset"}));
}

TEST(ParameterLayouts, FindFieldByKeyMatchesOnlyKeysOfThatLayout) {
  const FieldSpec* slope = FindFieldByKey(Layout::C, "um-Slope");
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(slope->field, UmSlope);
  EXPECT_EQ(FindFieldByKey(Layout::C, "CCD-OP-Mode"), nullptr);
  EXPECT_EQ(FindFieldByKey(Layout::A, "um-Teach"), nullptr);
  EXPECT_EQ(FindFieldByKey(Layout::A, "teach-value"), nullptr);
}

// Where the layouts differ: a field written through Set lands in exactly one place.
struct Placement {
  Layout layout;
  Field field;
  int record;
  int word;
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << LayoutName(p.layout) << " " << FieldName(p.layout, p.field) << " at para" << p.record
      << " word " << p.word;
}

class FieldPlacement : public testing::TestWithParam<Placement> {};

TEST_P(FieldPlacement, SetWritesOnlyTheFieldsWords) {
  const Placement p = GetParam();
  const FieldSpec* fieldSpec = FindField(p.layout, p.field);
  ASSERT_NE(fieldSpec, nullptr);
  ParameterSet set{.layout = p.layout};
  const std::int32_t value = fieldSpec->wide ? 0x12345678 : 0xBEEF;
  set.Set(p.field, value);

  ParameterSet expected{.layout = p.layout};
  expected.RecordOf(p.record)[p.word] = fieldSpec->wide ? 0x5678 : 0xBEEF;
  if (fieldSpec->wide) expected.RecordOf(p.record)[p.word + 1] = 0x1234;
  EXPECT_EQ(set, expected);
  EXPECT_EQ(set.Get(p.field), value);
}

INSTANTIATE_TEST_SUITE_P(
    MovedBetweenLayouts, FieldPlacement,
    testing::Values(
        Placement{Layout::A, VideoThreshold, 0, 14}, Placement{Layout::C, VideoThreshold, 0, 13},
        Placement{Layout::C, IntegrationTime, 0, 14}, Placement{Layout::A, AnalogZoomMode, 1, 3},
        Placement{Layout::C, AnalogZoomMode, 0, 12}, Placement{Layout::A, CcdOpMode, 0, 12},
        Placement{Layout::B, CcdOpMode, 1, 5}, Placement{Layout::A, HardwareMode, 0, 13},
        Placement{Layout::B, HardwareMode, 1, 6}, Placement{Layout::B, AnalogOutMode, 1, 4},
        Placement{Layout::B, Average, 0, 6}, Placement{Layout::B, TriggerMode, 0, 7},
        Placement{Layout::B, UmTeach, 0, 8}, Placement{Layout::B, UmToleranceHigh, 0, 10},
        Placement{Layout::B, UmToleranceLow, 0, 12}, Placement{Layout::A, UmSlope, 1, 11},
        Placement{Layout::C, UmOffset, 1, 13}, Placement{Layout::C, Para3, 1, 3},
        Placement{Layout::B, Para14, 1, 14}));

TEST(ParameterSet, WideFieldsTravelLowWordFirst) {
  ParameterSet b{.layout = Layout::B};
  b.Set(UmToleranceHigh, 2000000);
  EXPECT_EQ(b.para0[10], 0x8480);
  EXPECT_EQ(b.para0[11], 0x001E);

  ParameterSet a{.layout = Layout::A};
  a.Set(UmSlope, 1024);
  EXPECT_EQ(a.para1[11], 0x0400);
  EXPECT_EQ(a.para1[12], 0x0000);
}

TEST(ParameterSet, WideFieldsReadAsSigned32Bit) {
  ParameterSet b{.layout = Layout::B};
  b.para0[12] = 0xFFFF;
  b.para0[13] = 0xFFFF;
  EXPECT_EQ(b.Get(UmToleranceLow), -1);
  b.para0[8] = 0x0000;
  b.para0[9] = 0x8000;
  EXPECT_EQ(b.Get(UmTeach), INT32_MIN);
}

TEST(ParameterSet, NarrowFieldsReadUnsignedAndKeepTheLow16Bits) {
  ParameterSet a{.layout = Layout::A};
  a.para0[6] = 0xFFFF;
  EXPECT_EQ(a.Get(TeachValue), 65535);
  a.Set(Power, 0x12345);
  EXPECT_EQ(a.para0[0], 0x2345);
  a.Set(Power, -1);
  EXPECT_EQ(a.Get(Power), 65535);
}

TEST(ParameterSet, FieldsOutsideTheLayoutReadZeroAndIgnoreWrites) {
  ParameterSet a{.layout = Layout::A};
  a.para0.fill(0x1111);
  a.para1.fill(0x2222);
  const ParameterSet before = a;
  EXPECT_FALSE(a.Has(UmTeach));
  EXPECT_EQ(a.Get(UmTeach), 0);
  a.Set(UmTeach, 77);
  a.Set(IntegrationTime, 77);
  EXPECT_EQ(a, before);

  const ParameterSet c = DefaultSet(Layout::C);
  EXPECT_TRUE(c.Has(IntegrationTime));
  EXPECT_FALSE(c.Has(CcdOpMode));
  EXPECT_FALSE(c.Has(HardwareMode));
}

TEST(ParameterSet, DefaultsAreTheDeviceTableValuesAndLayoutBIsAllZero) {
  const ParameterSet a = DefaultSet(Layout::A);
  EXPECT_EQ(a.layout, Layout::A);
  EXPECT_EQ(a.para0, (Record{500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 1, 25}));
  EXPECT_EQ(a.para1, (Record{256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0}));

  const ParameterSet b = DefaultSet(Layout::B);
  EXPECT_EQ(b.layout, Layout::B);
  EXPECT_EQ(b.para0, Record{});
  EXPECT_EQ(b.para1, Record{});

  const ParameterSet c = DefaultSet(Layout::C);
  EXPECT_EQ(c.layout, Layout::C);
  EXPECT_EQ(c.para0, (Record{500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 25, 1}));
  EXPECT_EQ(c.para1, (Record{256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0}));
}

TEST(ParameterState, SetDefaultsRestoresStartUpValues) {
  ParameterState state;
  state.CommandWord = 9;
  state.ArgumentWord = 1;
  state.A.para0.fill(7);
  state.B.para1.fill(7);
  state.C.para1.fill(7);
  SetDefaults(state);
  EXPECT_EQ(state.CommandWord, 1);
  EXPECT_EQ(state.ArgumentWord, 0);
  EXPECT_EQ(state.A, DefaultSet(Layout::A));
  EXPECT_EQ(state.B, DefaultSet(Layout::B));
  EXPECT_EQ(state.C, DefaultSet(Layout::C));
}

TEST(ParameterState, SetOfReturnsTheSetOfThatLayout) {
  ParameterState state;
  EXPECT_EQ(&state.SetOf(Layout::A), &state.A);
  EXPECT_EQ(&state.SetOf(Layout::B), &state.B);
  EXPECT_EQ(&state.SetOf(Layout::C), &state.C);
  EXPECT_EQ(state.SetOf(Layout::B).layout, Layout::B);
}

struct LayoutChoice {
  std::uint16_t modelCode;
  std::uint16_t subVersion;
  HardwareType type;
  Layout conversion;
  Layout presentation;
};

void PrintTo(const LayoutChoice& c, std::ostream* os) {
  *os << "model " << c.modelCode << " sub-version " << c.subVersion << " type "
      << static_cast<int>(c.type) << " gives " << LayoutName(c.conversion) << " and "
      << LayoutName(c.presentation);
}

class LayoutRules : public testing::TestWithParam<LayoutChoice> {};

TEST_P(LayoutRules, ChooseTheLayoutFromTheIdentity) {
  const LayoutChoice c = GetParam();
  wire::SensorIdentity sensor;
  sensor.ModelCode = c.modelCode;
  sensor.HardwareSubVersion = c.subVersion;
  EXPECT_EQ(ConversionLayout(sensor), c.conversion);
  EXPECT_EQ(PresentationLayout(sensor, c.type), c.presentation);
}

INSTANTIATE_TEST_SUITE_P(Identities, LayoutRules,
                         testing::Values(
                             // Not identified yet: model 37, sub-version 0, type 0.
                             LayoutChoice{37, 0, HardwareType::None, Layout::A, Layout::A},
                             LayoutChoice{20020, 400, HardwareType::KxLine, Layout::C, Layout::C},
                             LayoutChoice{20001, 310, HardwareType::KxLine, Layout::C, Layout::C},
                             LayoutChoice{20000, 318, HardwareType::Edge, Layout::B, Layout::B},
                             LayoutChoice{37, 318, HardwareType::Edge, Layout::B, Layout::B},
                             LayoutChoice{37, 317, HardwareType::Angled, Layout::A, Layout::A},
                             LayoutChoice{37, 0xFFFF, HardwareType::Edge, Layout::B, Layout::B},
                             LayoutChoice{0xFFFF, 0, HardwareType::None, Layout::C, Layout::A},
                             // Presentation follows the hardware type, conversion the model code.
                             LayoutChoice{37, 317, HardwareType::KxLine, Layout::A, Layout::C}));

struct Clamp {
  Layout layout;
  Field field;
  std::int32_t value;
  int pixelCount;
  std::int32_t shown;
};

void PrintTo(const Clamp& c, std::ostream* os) {
  *os << LayoutName(c.layout) << " " << FieldName(c.layout, c.field) << " " << c.value << " with "
      << c.pixelCount << " pixels shows " << c.shown;
}

class DisplayCorrection : public testing::TestWithParam<Clamp> {};

TEST_P(DisplayCorrection, CorrectsOutOfRangeValuesBeforeTheyAreShown) {
  const Clamp c = GetParam();
  EXPECT_EQ(CorrectedForDisplay(c.layout, c.field, c.value, c.pixelCount), c.shown);
}

constexpr Layout A = Layout::A;
constexpr Layout B = Layout::B;
constexpr Layout C = Layout::C;

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, DisplayCorrection,
    testing::Values(
        Clamp{A, Power, 1000, 4096, 1000}, Clamp{A, Power, 1001, 4096, 500},
        Clamp{B, Power, 1200, 4096, 500}, Clamp{C, Power, 65535, 4096, 500},
        Clamp{A, PowerMode, 3, 4096, 0}, Clamp{C, PowerMode, 2, 4096, 2},
        Clamp{B, Polarity, 2, 4096, 1}, Clamp{C, Polarity, 0, 4096, 0},
        Clamp{A, EvalMode, 3, 4096, 3}, Clamp{A, EvalMode, 7, 4096, 4},
        Clamp{B, EvalMode, 4, 4096, 4}, Clamp{C, EvalMode, 5, 4096, 4},
        Clamp{A, EvalBegin, 1024, 1024, 1024}, Clamp{A, EvalBegin, 1025, 1024, 1},
        Clamp{B, EvalBegin, 3000, 2048, 1}, Clamp{C, EvalBegin, 0, 1024, 0},
        Clamp{A, EvalEnd, 5000, 2048, 2048}, Clamp{B, EvalEnd, 2049, 2048, 2048},
        Clamp{A, EvalEnd, 0, 4096, 256}, Clamp{B, EvalEnd, 0, 4096, 256},
        Clamp{C, EvalEnd, 0, 4096, 1}, Clamp{C, EvalEnd, 4097, 4096, 4096},
        Clamp{A, UpperTolerance, 3000, 2048, 2048}, Clamp{C, UpperTolerance, 2049, 2048, 2048},
        Clamp{A, LowerTolerance, 60000, 2048, 60000}, Clamp{C, TeachValue, 65535, 1024, 65535},
        Clamp{A, Average, 256, 4096, 256}, Clamp{B, Average, 300, 4096, 256},
        Clamp{A, TriggerMode, 3, 4096, 3}, Clamp{A, TriggerMode, 4, 4096, 0},
        Clamp{B, TriggerMode, 4, 4096, 0}, Clamp{C, TriggerMode, 3, 4096, 0},
        Clamp{A, AnalogOutMode, 4, 4096, 0}, Clamp{B, AnalogOutMode, 4, 4096, 0},
        Clamp{C, AnalogOutMode, 3, 4096, 3}, Clamp{A, CcdOpMode, 9, 4096, 9},
        Clamp{A, HardwareMode, 9, 4096, 3}, Clamp{B, HardwareMode, 4, 4096, 3},
        Clamp{A, VideoThreshold, 951, 4096, 950}, Clamp{A, VideoThreshold, 5, 4096, 10},
        Clamp{B, VideoThreshold, 0, 4096, 10}, Clamp{C, VideoThreshold, 1000, 4096, 950},
        Clamp{C, VideoThreshold, 10, 4096, 10}, Clamp{C, IntegrationTime, 5, 4096, 10},
        Clamp{C, IntegrationTime, 20001, 4096, 20000},
        Clamp{C, IntegrationTime, 20000, 4096, 20000}, Clamp{A, TriggerThreshold, 9999, 4096, 9999},
        Clamp{A, Rs232Mode, 3, 4096, 0}, Clamp{C, Rs232Mode, 2, 4096, 2},
        Clamp{A, Rs232Baudrate, 5, 4096, 1}, Clamp{B, Rs232Baudrate, 4, 4096, 4},
        Clamp{A, AnalogZoomMode, 8, 4096, 0}, Clamp{B, AnalogZoomMode, 8, 4096, 0},
        Clamp{C, AnalogZoomMode, 7, 4096, 7}, Clamp{A, UmSlope, 0, 4096, 1},
        Clamp{C, UmSlope, 0, 4096, 1}, Clamp{A, UmSlope, -5, 4096, -5},
        Clamp{A, UmOffset, -32768, 4096, -32768}, Clamp{B, UmToleranceHigh, 2000000, 4096, 2000000},
        Clamp{B, UmToleranceHigh, 2000001, 4096, 2000000},
        // Compared unsigned: a negative tolerance counts as huge.
        Clamp{B, UmToleranceHigh, -1, 4096, 2000000}, Clamp{B, UmToleranceLow, -1, 4096, -1},
        Clamp{B, UmTeach, -5000, 4096, -5000}, Clamp{B, Para14, 65535, 4096, 65535},
        // Fields the layout lacks pass through.
        Clamp{B, UpperTolerance, 9000, 1024, 9000}, Clamp{C, HardwareMode, 9, 4096, 9}));

TEST(DisplayCorrection, ApplyingToASetCorrectsEveryFieldAndKeepsTheRest) {
  ParameterSet set = DefaultSet(Layout::A);
  set.Set(EvalMode, 7);
  set.Set(Power, 1200);
  set.Set(VideoThreshold, 5);
  set.Set(EvalEnd, 0);
  set.Set(UmSlope, 0);
  set.Set(Para7, 0xABCD);
  ApplyDisplayCorrections(set, 2048);

  ParameterSet expected = DefaultSet(Layout::A);
  expected.Set(EvalMode, 4);
  expected.Set(Power, 500);
  expected.Set(VideoThreshold, 10);
  expected.Set(EvalEnd, 256);
  expected.Set(UmSlope, 1);
  expected.Set(Para7, 0xABCD);
  EXPECT_EQ(set, expected);
}

// The tool's guard and the panels' corrections are one table: a value is in its field's range
// exactly when the panels would show it unchanged. Every 16-bit value of every field of every
// layout, for two pixel counts; the 32-bit fields at their edges.
TEST(AllowedRange, HoldsExactlyTheValuesThePanelsKeep) {
  for (const Layout layout : {Layout::A, Layout::B, Layout::C}) {
    for (const int pixels : {1024, 2048}) {
      for (const FieldSpec& f : FieldsOf(layout)) {
        std::vector<std::int64_t> values;
        if (f.wide) {
          values = {INT32_MIN, -2, -1, 0, 1, 2, 1999999, 2000000, 2000001, INT32_MAX};
        } else {
          for (std::int64_t v = 0; v <= 0xFFFF; ++v) values.push_back(v);
        }
        for (const std::int64_t v : values) {
          const auto held = static_cast<std::int32_t>(v);
          const bool kept = CorrectedForDisplay(layout, f.field, held, pixels) == held;
          ASSERT_EQ(InAllowedRange(layout, f.field, v, pixels), kept)
              << f.key << " = " << v << " in layout " << static_cast<int>(layout) << ", " << pixels
              << " pixels";
        }
      }
    }
  }
}

TEST(AllowedRange, NamesTheBoundsAndRefusesWhatA16BitFieldCannotHold) {
  struct Case {
    Layout layout;
    Field field;
    std::uint32_t min, max;
  };
  const Case cases[] = {
      {Layout::A, Average, 0, 256},
      {Layout::A, Power, 0, 1000},
      {Layout::B, EvalEnd, 1, 1024},
      {Layout::A, EvalMode, 0, 4},
      {Layout::C, VideoThreshold, 10, 950},
      {Layout::C, IntegrationTime, 10, 20000},
      {Layout::A, Para7, 0, 65535},
      {Layout::A, UmSlope, 1, UINT32_MAX},
      {Layout::B, UmToleranceHigh, 0, 2000000},
  };
  for (const Case& c : cases) {
    const FieldRange range = AllowedRange(c.layout, c.field, 1024);
    EXPECT_EQ(range.min, c.min) << static_cast<int>(c.field);
    EXPECT_EQ(range.max, c.max) << static_cast<int>(c.field);
  }
  // As a file gives them: 99999 and -1 never reach a 16-bit field as 34463 and 65535.
  EXPECT_FALSE(InAllowedRange(Layout::A, Average, 99999, 1024));
  EXPECT_FALSE(InAllowedRange(Layout::A, Power, -1, 1024));
  EXPECT_FALSE(InAllowedRange(Layout::A, Para7, 65536 + 5, 1024));
  EXPECT_FALSE(InAllowedRange(Layout::B, EvalEnd, 70000, 1024));
  EXPECT_TRUE(InAllowedRange(Layout::A, UmOffset, -32768, 1024));
  EXPECT_FALSE(InAllowedRange(Layout::A, UmOffset, std::int64_t{INT32_MAX} + 1, 1024));
  EXPECT_FALSE(InAllowedRange(Layout::B, TeachValue, 5, 1024)) << "a field layout B lacks";
}

}  // namespace
}  // namespace kvor::wire
