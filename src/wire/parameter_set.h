// Parameter sets of the three device layouts (A, B, C): the fields of para0 and para1, where each
// sits in the 15 frame words, defaults, and the corrections applied before a set is shown.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "wire/sensor_identity.h"
#include "wire/words.h"

namespace kvor::wire {

enum class Layout : std::uint8_t { A, B, C };

// clang-format off
enum class Field : std::uint8_t {
  Power, PowerMode, Polarity, EvalMode, EvalBegin, EvalEnd, TeachValue, UpperTolerance,
  LowerTolerance, Average, TriggerMode, AnalogOutMode, CcdOpMode, HardwareMode, VideoThreshold,
  TriggerThreshold, Rs232Mode, Rs232Baudrate, AnalogZoomMode, IntegrationTime,
  UmSlope, UmOffset, UmTeach, UmToleranceHigh, UmToleranceLow,
  Para3, Para4, Para5, Para6, Para7, Para8, Para9, Para10, Para11, Para12, Para13, Para14,
};
// clang-format on

using Record = std::array<std::uint16_t, 15>;

struct FieldSpec {
  Field field;
  std::string_view key;  // the name under which files store the field, e.g. "Teach-Value"
  std::uint8_t record;   // 0 = para0, 1 = para1
  std::uint8_t word;     // first frame word
  bool wide;             // signed 32-bit over two words, low word first
  std::int32_t defaultValue;
};

// The fields of a layout in table order: para0 first, then para1.
std::span<const FieldSpec> FieldsOf(Layout layout);
const FieldSpec* FindField(Layout layout, Field field);
// The field stored under `key` in the layout (exact spelling), or nullptr.
const FieldSpec* FindFieldByKey(Layout layout, std::string_view key);

// A set holds its two records as frame words, so whatever came from the sensor or a file is kept
// exactly; fields are read and written through the layout's table.
struct ParameterSet {
  Layout layout = Layout::A;
  Record para0{};
  Record para1{};

  Record& RecordOf(int which) { return which == 0 ? para0 : para1; }
  const Record& RecordOf(int which) const { return which == 0 ? para0 : para1; }
  bool Has(Field field) const;
  // 16-bit fields read unsigned, 32-bit fields signed; a field the layout lacks reads 0.
  std::int32_t Get(Field field) const;
  // 16-bit fields keep the low 16 bits; a field the layout lacks is ignored.
  void Set(Field field, std::int32_t value);

  friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

ParameterSet DefaultSet(Layout layout);  // layout B: all zero

// The correction applied to a field before it is shown on the panels ("above 1000 becomes 500").
// `value` is the field as Get reads it; comparisons are unsigned at the field's width. A value no
// correction applies to, or a field without correction or outside the layout, comes back as given.
std::int32_t CorrectedForDisplay(Layout layout, Field field, std::int32_t value, int pixelCount);
// Applies CorrectedForDisplay to every field of the set, in place.
void ApplyDisplayCorrections(ParameterSet& set, int pixelCount);

// The values of a field that the panels keep as they are, from the same table as the
// corrections: a value is in its field's range exactly when CorrectedForDisplay leaves it
// unchanged. Bounds are unsigned at the field's width, as the sensor holds it; a field without
// correction takes its whole width.
struct FieldRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
};
FieldRange AllowedRange(Layout layout, Field field, int pixelCount);
// Whether a value as a file gives it (a 16-bit field's as a whole number, before its low 16 bits
// are taken; a 32-bit field's signed) is one the panels keep. A 16-bit field never takes a
// number outside 0..65535.
bool InAllowedRange(Layout layout, Field field, std::int64_t value, int pixelCount);

struct ParameterState {
  std::uint16_t HeaderWord = 0x0055;
  std::uint16_t CommandWord = 1;
  std::uint16_t ArgumentWord = 0;
  ParameterSet A = DefaultSet(Layout::A);
  ParameterSet B = DefaultSet(Layout::B);
  ParameterSet C = DefaultSet(Layout::C);

  ParameterSet& SetOf(Layout layout);
  const ParameterSet& SetOf(Layout layout) const;

  friend bool operator==(const ParameterState&, const ParameterState&) = default;
};

// Start-up values: defaults of A and C, B all zero, command 1, argument 0.
void SetDefaults(ParameterState& state);

}  // namespace kvor::wire
