#include "wire/parameter_words.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/parameter_names.h"
#include "wire/frame.h"
#include "wire/sensor_profile.h"

namespace kvor::wire {
namespace {

using enum Field;

constexpr Layout kLayouts[] = {Layout::A, Layout::B, Layout::C};

// The profile of a sensor whose frames are of `layout`.
SensorProfile ProfileFor(Layout layout, std::uint16_t pixelCount = 4096) {
  SensorIdentity sensor;
  sensor.PixelCount = pixelCount;
  switch (layout) {
    case Layout::A:
      sensor.HardwareSubVersion = 317;
      break;
    case Layout::B:
      sensor.HardwareSubVersion = 318;
      break;
    case Layout::C:
      sensor.ModelCode = 20020;
      sensor.HardwareSubVersion = 400;
      break;
  }
  return ProfileOf(sensor);
}

// Words no two positions, records or layouts share, with high bits set so that wide fields read
// negative and a lost sign or a swapped half shows.
FrameWords DistinctWords(Layout layout, int which) {
  FrameWords words{};
  for (int i = 0; i < 15; ++i) {
    words[i] =
        static_cast<std::uint16_t>(0xA000 + 0x100 * static_cast<int>(layout) + 0x10 * which + i);
  }
  words[15] = 0x5A5A;
  return words;
}

// Every set of the state holds words of its own, so a decode into the wrong set or record shows.
ParameterState DistinctState() {
  ParameterState state;
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      const FrameWords words = DistinctWords(layout, which);
      for (int i = 0; i < 15; ++i) {
        state.SetOf(layout).RecordOf(which)[i] = static_cast<std::uint16_t>(~words[i]);
      }
    }
  }
  return state;
}

TEST(ParameterWords, EncodeWritesTheRecordOfTheConversionLayoutAndKeepsWord15) {
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout) << " record " << which);
      ParameterState state = DistinctState();
      FrameWords frame{};
      frame[15] = 0x5A5A;
      EncodeParameterWords(state, ProfileFor(layout), which, frame);
      const Record& expected = state.SetOf(layout).RecordOf(which);
      for (int i = 0; i < 15; ++i) EXPECT_EQ(frame[i], expected[i]) << "word " << i;
      EXPECT_EQ(frame[15], 0x5A5A);
    }
  }
}

TEST(ParameterWords, DecodeReplacesOnlyTheNamedRecordOfTheConversionLayout) {
  for (Layout layout : kLayouts) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout) << " record " << which);
      ParameterState state = DistinctState();
      ParameterState expected = state;
      const FrameWords words = DistinctWords(layout, which);
      for (int i = 0; i < 15; ++i) expected.SetOf(layout).RecordOf(which)[i] = words[i];
      DecodeParameterWords(state, ProfileFor(layout), which, words);
      EXPECT_EQ(state, expected);
    }
  }
}

TEST(ParameterWords, DecodingLayoutBPara1LeavesPowerOfLayoutCAlone) {
  ParameterState state;
  DecodeParameterWords(state, ProfileFor(Layout::B), 1, DistinctWords(Layout::B, 1));
  EXPECT_EQ(state.C.Get(Power), 500);
  EXPECT_EQ(state.B.Get(Power), 0);
}

// Encode a set, decode its words into a fresh state: every field, Para3..Para14 included,
// comes back unchanged.
TEST(ParameterWords, EncodeThenDecodeRoundTripsEveryField) {
  for (Layout layout : kLayouts) {
    SCOPED_TRACE(testing::Message() << "layout " << LayoutName(layout));
    const SensorProfile sensor = ProfileFor(layout);
    ParameterState source;
    ParameterSet& set = source.SetOf(layout);
    std::int32_t value = -70000;  // wide fields negative and beyond 16 bits
    for (const FieldSpec& fieldSpec : FieldsOf(layout)) {
      set.Set(fieldSpec.field, fieldSpec.wide ? value : 0x8000 + static_cast<int>(fieldSpec.field));
      value -= 0x10001;
    }

    ParameterState target;
    for (int which = 0; which < 2; ++which) {
      FrameWords frame{};
      EncodeParameterWords(source, sensor, which, frame);
      DecodeParameterWords(target, sensor, which, frame);
    }
    for (const FieldSpec& fieldSpec : FieldsOf(layout)) {
      EXPECT_EQ(target.SetOf(layout).Get(fieldSpec.field), set.Get(fieldSpec.field))
          << fieldSpec.key;
    }
    EXPECT_EQ(target.SetOf(layout), set);
  }
}

// The bytes on the line: each word most significant byte first, a wide field low word first.
TEST(ParameterWords, WideFieldsReachTheLineLowWordFirst) {
  ParameterState state;
  state.B.Set(UmToleranceHigh, 2000000);
  state.A.Set(UmSlope, 1024);
  FrameWords frame{};
  wire::ByteBuffer tx{};

  EncodeParameterWords(state, ProfileFor(Layout::B), 0, frame);
  wire::BuildCommandFrame(wire::cmd::kSendRam, 0, frame, tx);
  // Data word n starts at byte 6 + 2n: um-Tolerance-High is words 10 and 11.
  EXPECT_EQ(tx[26], 0x84);
  EXPECT_EQ(tx[27], 0x80);
  EXPECT_EQ(tx[28], 0x00);
  EXPECT_EQ(tx[29], 0x1E);

  EncodeParameterWords(state, ProfileFor(Layout::A), 1, frame);
  wire::BuildCommandFrame(wire::cmd::kSendRam, 1, frame, tx);
  // um-Slope is words 11 and 12.
  EXPECT_EQ(tx[28], 0x04);
  EXPECT_EQ(tx[29], 0x00);
  EXPECT_EQ(tx[30], 0x00);
  EXPECT_EQ(tx[31], 0x00);
}

}  // namespace
}  // namespace kvor::wire
