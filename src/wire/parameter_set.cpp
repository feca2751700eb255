#include "wire/parameter_set.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace kvor::wire {

namespace {

using enum Field;

constexpr FieldSpec Narrow(Field field, std::string_view key, std::uint8_t record,
                           std::uint8_t word, std::int32_t defaultValue = 0) {
  return {field, key, record, word, false, defaultValue};
}
constexpr FieldSpec Wide(Field field, std::string_view key, std::uint8_t record, std::uint8_t word,
                         std::int32_t defaultValue = 0) {
  return {field, key, record, word, true, defaultValue};
}

constexpr auto kLayoutA = std::to_array<FieldSpec>({
    Narrow(Power, "Power", 0, 0, 500),
    Narrow(PowerMode, "Power-Mode", 0, 1, 1),
    Narrow(Polarity, "Polarity", 0, 2, 1),
    Narrow(EvalMode, "Eval-Mode", 0, 3, 1),
    Narrow(EvalBegin, "Eval-Begin", 0, 4, 1),
    Narrow(EvalEnd, "Eval-End", 0, 5, 1024),
    Narrow(TeachValue, "Teach-Value", 0, 6, 512),
    Narrow(UpperTolerance, "Upper-Tolerance", 0, 7, 100),
    Narrow(LowerTolerance, "Lower-Tolerance", 0, 8, 100),
    Narrow(Average, "Average", 0, 9, 2),
    Narrow(TriggerMode, "Trigger-Mode", 0, 10),
    Narrow(AnalogOutMode, "Analog-Out-Mode", 0, 11),
    Narrow(CcdOpMode, "CCD-OP-Mode", 0, 12),
    Narrow(HardwareMode, "Hardware-Mode", 0, 13, 1),
    Narrow(VideoThreshold, "Video-Threshold", 0, 14, 25),
    Narrow(TriggerThreshold, "Trigger-Threshold", 1, 0, 256),
    Narrow(Rs232Mode, "RS-232-Mode", 1, 1),
    Narrow(Rs232Baudrate, "RS-232-Baudrate", 1, 2, 1),
    Narrow(AnalogZoomMode, "Analog-Zoom-Mode", 1, 3),
    Narrow(Para4, "Para4", 1, 4),
    Narrow(Para5, "Para5", 1, 5),
    Narrow(Para6, "Para6", 1, 6),
    Narrow(Para7, "Para7", 1, 7),
    Narrow(Para8, "Para8", 1, 8),
    Narrow(Para9, "Para9", 1, 9),
    Narrow(Para10, "Para10", 1, 10),
    Wide(UmSlope, "um-Slope", 1, 11, 1024),
    Wide(UmOffset, "um-Offset", 1, 13, 32767),
});

// Layout B has no start-up values: everything stays 0 until a set is fetched or read.
constexpr auto kLayoutB = std::to_array<FieldSpec>({
    Narrow(Power, "Power", 0, 0),
    Narrow(PowerMode, "Power-Mode", 0, 1),
    Narrow(Polarity, "Polarity", 0, 2),
    Narrow(EvalMode, "Eval-Mode", 0, 3),
    Narrow(EvalBegin, "Eval-Begin", 0, 4),
    Narrow(EvalEnd, "Eval-End", 0, 5),
    Narrow(Average, "Average", 0, 6),
    Narrow(TriggerMode, "Trigger-Mode", 0, 7),
    Wide(UmTeach, "um-Teach", 0, 8),
    Wide(UmToleranceHigh, "um-Tolerance-High", 0, 10),
    Wide(UmToleranceLow, "um-Tolerance-Low", 0, 12),
    Narrow(VideoThreshold, "Video-Threshold", 0, 14),
    Narrow(TriggerThreshold, "Trigger-Threshold", 1, 0),
    Narrow(Rs232Mode, "RS-232-Mode", 1, 1),
    Narrow(Rs232Baudrate, "RS-232-Baudrate", 1, 2),
    Narrow(AnalogZoomMode, "Analog-Zoom-Mode", 1, 3),
    Narrow(AnalogOutMode, "Analog-Out-Mode", 1, 4),
    Narrow(CcdOpMode, "CCD-OP-Mode", 1, 5),
    Narrow(HardwareMode, "Hardware-Mode", 1, 6),
    Narrow(Para7, "Para7", 1, 7),
    Narrow(Para8, "Para8", 1, 8),
    Narrow(Para9, "Para9", 1, 9),
    Narrow(Para10, "Para10", 1, 10),
    Narrow(Para11, "Para11", 1, 11),
    Narrow(Para12, "Para12", 1, 12),
    Narrow(Para13, "Para13", 1, 13),
    Narrow(Para14, "Para14", 1, 14),
});

// Layout C (KX line): zoom mode in para0, no CCD-OP-Mode or Hardware-Mode, Video-Threshold and
// Integration-Time at the end of para0.
constexpr auto kLayoutC = std::to_array<FieldSpec>({
    Narrow(Power, "Power", 0, 0, 500),
    Narrow(PowerMode, "Power-Mode", 0, 1, 1),
    Narrow(Polarity, "Polarity", 0, 2, 1),
    Narrow(EvalMode, "Eval-Mode", 0, 3, 1),
    Narrow(EvalBegin, "Eval-Begin", 0, 4, 1),
    Narrow(EvalEnd, "Eval-End", 0, 5, 1024),
    Narrow(TeachValue, "Teach-Value", 0, 6, 512),
    Narrow(UpperTolerance, "Upper-Tolerance", 0, 7, 100),
    Narrow(LowerTolerance, "Lower-Tolerance", 0, 8, 100),
    Narrow(Average, "Average", 0, 9, 2),
    Narrow(TriggerMode, "Trigger-Mode", 0, 10),
    Narrow(AnalogOutMode, "Analog-Out-Mode", 0, 11),
    Narrow(AnalogZoomMode, "Analog-Zoom-Mode", 0, 12),
    Narrow(VideoThreshold, "Video-Threshold", 0, 13, 25),
    Narrow(IntegrationTime, "Integration-Time", 0, 14, 1),
    Narrow(TriggerThreshold, "Trigger-Threshold", 1, 0, 256),
    Narrow(Rs232Mode, "RS-232-Mode", 1, 1),
    Narrow(Rs232Baudrate, "RS-232-Baudrate", 1, 2, 1),
    Narrow(Para3, "Para3", 1, 3),
    Narrow(Para4, "Para4", 1, 4),
    Narrow(Para5, "Para5", 1, 5),
    Narrow(Para6, "Para6", 1, 6),
    Narrow(Para7, "Para7", 1, 7),
    Narrow(Para8, "Para8", 1, 8),
    Narrow(Para9, "Para9", 1, 9),
    Narrow(Para10, "Para10", 1, 10),
    Wide(UmSlope, "um-Slope", 1, 11, 1024),
    Wide(UmOffset, "um-Offset", 1, 13, 32767),
});

// Every word of both records belongs to exactly one field, in word order, para0 first: a
// misplaced row would otherwise silently drop or double a word on the wire.
template <std::size_t N>
constexpr bool TilesBothRecords(const std::array<FieldSpec, N>& table) {
  std::size_t next = 0;  // record * 15 + word of the next uncovered word
  for (const FieldSpec& fieldSpec : table) {
    if (fieldSpec.record > 1 || fieldSpec.record * 15u + fieldSpec.word != next) return false;
    next += fieldSpec.wide ? 2 : 1;
    if ((next - 1) / 15 != fieldSpec.record) return false;  // a wide field may not straddle records
  }
  return next == 30;
}
static_assert(TilesBothRecords(kLayoutA));
static_assert(TilesBothRecords(kLayoutB));
static_assert(TilesBothRecords(kLayoutC));

constexpr std::array<std::span<const FieldSpec>, 3> kLayouts{kLayoutA, kLayoutB, kLayoutC};

// Display corrections. A limit or replacement is either a number or the sensor's PixelCount.
enum class Test : std::uint8_t { Above, Below, Equals };

struct Amount {
  std::uint32_t value;
  bool isPixelCount;
};
constexpr Amount N(std::uint32_t value) {
  return {value, false};
}
constexpr Amount kPixels{0, true};

struct Correction {
  Field field;
  Test test;
  Amount limit;
  Amount to;
};

// Rows of one field apply in table order (Eval-End: the upper limit first, then 0).
constexpr auto kCorrectionsA = std::to_array<Correction>({
    {Power, Test::Above, N(1000), N(500)},
    {PowerMode, Test::Above, N(2), N(0)},
    {Polarity, Test::Above, N(1), N(1)},
    {EvalMode, Test::Above, N(3), N(4)},
    {EvalBegin, Test::Above, kPixels, N(1)},
    {EvalEnd, Test::Above, kPixels, kPixels},
    {EvalEnd, Test::Equals, N(0), N(256)},
    {UpperTolerance, Test::Above, kPixels, kPixels},
    {Average, Test::Above, N(256), N(256)},
    {TriggerMode, Test::Above, N(3), N(0)},
    {AnalogOutMode, Test::Above, N(3), N(0)},
    {HardwareMode, Test::Above, N(3), N(3)},
    {VideoThreshold, Test::Above, N(950), N(950)},
    {VideoThreshold, Test::Below, N(10), N(10)},
    {Rs232Mode, Test::Above, N(2), N(0)},
    {Rs232Baudrate, Test::Above, N(4), N(1)},
    {AnalogZoomMode, Test::Above, N(7), N(0)},
    {UmSlope, Test::Equals, N(0), N(1)},
});

constexpr auto kCorrectionsB = std::to_array<Correction>({
    {Power, Test::Above, N(1000), N(500)},
    {PowerMode, Test::Above, N(2), N(0)},
    {Polarity, Test::Above, N(1), N(1)},
    {EvalMode, Test::Above, N(3), N(4)},
    {EvalBegin, Test::Above, kPixels, N(1)},
    {EvalEnd, Test::Above, kPixels, kPixels},
    {EvalEnd, Test::Equals, N(0), N(256)},
    {Average, Test::Above, N(256), N(256)},
    {TriggerMode, Test::Above, N(3), N(0)},
    {UmToleranceHigh, Test::Above, N(2000000), N(2000000)},
    {VideoThreshold, Test::Above, N(950), N(950)},
    {VideoThreshold, Test::Below, N(10), N(10)},
    {Rs232Mode, Test::Above, N(2), N(0)},
    {Rs232Baudrate, Test::Above, N(4), N(1)},
    {AnalogZoomMode, Test::Above, N(7), N(0)},
    {AnalogOutMode, Test::Above, N(3), N(0)},
    {HardwareMode, Test::Above, N(3), N(3)},
});

constexpr auto kCorrectionsC = std::to_array<Correction>({
    {Power, Test::Above, N(1000), N(500)},
    {PowerMode, Test::Above, N(2), N(0)},
    {Polarity, Test::Above, N(1), N(1)},
    {EvalMode, Test::Above, N(3), N(4)},
    {EvalBegin, Test::Above, kPixels, N(1)},
    {EvalEnd, Test::Above, kPixels, kPixels},
    {EvalEnd, Test::Equals, N(0), N(1)},
    {UpperTolerance, Test::Above, kPixels, kPixels},
    {Average, Test::Above, N(256), N(256)},
    {TriggerMode, Test::Above, N(2), N(0)},
    {AnalogOutMode, Test::Above, N(3), N(0)},
    {AnalogZoomMode, Test::Above, N(7), N(0)},
    {VideoThreshold, Test::Above, N(950), N(950)},
    {VideoThreshold, Test::Below, N(10), N(10)},
    {IntegrationTime, Test::Above, N(20000), N(20000)},
    {IntegrationTime, Test::Below, N(10), N(10)},
    {Rs232Mode, Test::Above, N(2), N(0)},
    {Rs232Baudrate, Test::Above, N(4), N(1)},
    {UmSlope, Test::Equals, N(0), N(1)},
});

constexpr std::array<std::span<const Correction>, 3> kCorrections{kCorrectionsA, kCorrectionsB,
                                                                  kCorrectionsC};

constexpr std::size_t IndexOf(Layout layout) {
  return static_cast<std::size_t>(layout);
}

constexpr std::array<ParameterSet ParameterState::*, 3> kSetOfLayout{
    &ParameterState::A, &ParameterState::B, &ParameterState::C};

std::uint32_t Resolve(Amount amount, int pixelCount) {
  return amount.isPixelCount ? static_cast<std::uint32_t>(pixelCount) : amount.value;
}

bool Holds(Test test, std::uint32_t value, std::uint32_t limit) {
  switch (test) {
    case Test::Above:
      return value > limit;
    case Test::Below:
      return value < limit;
    case Test::Equals:
      return value == limit;
  }
  return false;
}

}  // namespace

std::span<const FieldSpec> FieldsOf(Layout layout) {
  return kLayouts[IndexOf(layout)];
}

const FieldSpec* FindField(Layout layout, Field field) {
  const auto fields = FieldsOf(layout);
  const auto it =
      std::ranges::find_if(fields, [field](const FieldSpec& s) { return s.field == field; });
  return it == fields.end() ? nullptr : &*it;
}

const FieldSpec* FindFieldByKey(Layout layout, std::string_view key) {
  const auto fields = FieldsOf(layout);
  const auto it = std::ranges::find_if(fields, [key](const FieldSpec& s) { return s.key == key; });
  return it == fields.end() ? nullptr : &*it;
}

bool ParameterSet::Has(Field field) const {
  return FindField(layout, field) != nullptr;
}

std::int32_t ParameterSet::Get(Field field) const {
  const FieldSpec* fieldSpec = FindField(layout, field);
  if (fieldSpec == nullptr) return 0;
  const Record& words = RecordOf(fieldSpec->record);
  if (!fieldSpec->wide) return words[fieldSpec->word];
  return JoinWords(words[fieldSpec->word], words[fieldSpec->word + 1]);
}

void ParameterSet::Set(Field field, std::int32_t value) {
  const FieldSpec* fieldSpec = FindField(layout, field);
  if (fieldSpec == nullptr) return;
  Record& words = RecordOf(fieldSpec->record);
  words[fieldSpec->word] = LowWord(value);
  if (fieldSpec->wide) words[fieldSpec->word + 1] = HighWord(value);
}

ParameterSet DefaultSet(Layout layout) {
  ParameterSet set{.layout = layout};
  for (const FieldSpec& fieldSpec : FieldsOf(layout))
    set.Set(fieldSpec.field, fieldSpec.defaultValue);
  return set;
}

std::int32_t CorrectedForDisplay(Layout layout, Field field, std::int32_t value, int pixelCount) {
  const FieldSpec* fieldSpec = FindField(layout, field);
  if (fieldSpec == nullptr) return value;
  // The comparisons see the field as the sensor holds it: unsigned, 16 or 32 bits wide.
  std::uint32_t current = fieldSpec->wide ? static_cast<std::uint32_t>(value) : LowWord(value);
  bool corrected = false;
  for (const Correction& c : kCorrections[IndexOf(layout)]) {
    if (c.field != field || !Holds(c.test, current, Resolve(c.limit, pixelCount))) continue;
    current = Resolve(c.to, pixelCount);
    corrected = true;
  }
  return corrected ? static_cast<std::int32_t>(current) : value;
}

void ApplyDisplayCorrections(ParameterSet& set, int pixelCount) {
  for (const FieldSpec& fieldSpec : FieldsOf(set.layout)) {
    set.Set(fieldSpec.field,
            CorrectedForDisplay(set.layout, fieldSpec.field, set.Get(fieldSpec.field), pixelCount));
  }
}

FieldRange AllowedRange(Layout layout, Field field, int pixelCount) {
  const FieldSpec* fieldSpec = FindField(layout, field);
  FieldRange range{0, fieldSpec != nullptr && fieldSpec->wide ? UINT32_MAX : 0xFFFFU};
  if (fieldSpec == nullptr) return range;
  const auto rows = kCorrections[IndexOf(layout)];
  for (const Correction& c : rows) {
    if (c.field != field) continue;
    const std::uint32_t limit = Resolve(c.limit, pixelCount);
    switch (c.test) {
      case Test::Above:
        range.max = std::min(range.max, limit);
        break;
      case Test::Below:
        range.min = std::max(range.min, limit);
        break;
      case Test::Equals:
        // The one value a row of this kind replaces: 0, at the bottom of the range.
        if (limit == range.min) ++range.min;
        break;
    }
  }
  // A replacement just beyond the range stays as it is (evaluation mode 4, "not defined"), so it
  // belongs to the range too.
  for (const Correction& c : rows) {
    if (c.field != field) continue;
    const std::uint32_t to = Resolve(c.to, pixelCount);
    if (range.max != UINT32_MAX && to == range.max + 1) range.max = to;
  }
  return range;
}

bool InAllowedRange(Layout layout, Field field, std::int64_t value, int pixelCount) {
  const FieldSpec* fieldSpec = FindField(layout, field);
  if (fieldSpec == nullptr) return false;
  std::uint32_t held = 0;
  if (fieldSpec->wide) {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    held = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  } else {
    if (value < 0 || value > 0xFFFF) return false;
    held = static_cast<std::uint32_t>(value);
  }
  const FieldRange range = AllowedRange(layout, field, pixelCount);
  return held >= range.min && held <= range.max;
}

ParameterSet& ParameterState::SetOf(Layout layout) {
  return this->*kSetOfLayout[IndexOf(layout)];
}

const ParameterSet& ParameterState::SetOf(Layout layout) const {
  return this->*kSetOfLayout[IndexOf(layout)];
}

void SetDefaults(ParameterState& state) {
  state = ParameterState{};
}

}  // namespace kvor::wire
