#include "wire/measurement.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvor::wire {
namespace {

using enum Field;

// A reply whose words are all different, and whose 32-bit pairs read as values whose sign or
// half order would show a mistake.
class ReplyDecoding : public testing::Test {
 protected:
  ReplyDecoding() {
    for (int i = 0; i < 16; ++i) frame[i] = static_cast<std::uint16_t>(0x0100 + i);
    SetPair(3, 0x8480, 0x001E);   // 2000000
    SetPair(5, 0xFFFE, 0xFFFF);   // -2
    SetPair(7, 0x0000, 0x8000);   // INT32_MIN
    SetPair(9, 0x2345, 0x0001);   // 0x12345
    SetPair(11, 0xFFFD, 0x7FFF);  // 0x7FFFFFFD

    // Values the decoders must leave alone wherever the reply carries nothing for them.
    before = {.LeftEdge = 9001,
              .RightEdge = 9002,
              .MeasuredValue = 9003,
              .MeasuredValueUm = -9004,
              .HardwareTolerance = 9005,
              .EdgeCount = 9006,
              .EdgeSideValue1 = 9007,
              .EdgeSideValue2 = 9008,
              .ActualPower = 9009,
              .MaximumValue = 9010,
              .MinimumValue = 9011,
              .OutputState = 9012,
              .ActualIntegrationTime = 9013,
              .TeachValueUm = -9014,
              .UpperBoundUm = -9017,
              .LowerBoundUm = -9018,
              .MaximumValueUm = -9015,
              .MinimumValueUm = -9016};
    record = before;
    state.B.Set(UmTeach, 123456);
    state.B.Set(Power, 700);
  }

  void SetPair(int low, std::uint16_t lowWord, std::uint16_t highWord) {
    frame[low] = lowWord;
    frame[low + 1] = highWord;
  }

  FrameWords frame{};
  MeasurementRecord before;
  MeasurementRecord record;
  ParameterState state;
};

TEST_F(ReplyDecoding, Command8FillsTheRecordAndTeachesLayoutsAAndC) {
  const ParameterState stateBefore = state;
  DecodeRunReply(record, state, wire::cmd::kMeasure, frame);

  MeasurementRecord expected = before;
  expected.LeftEdge = 0x0100;
  expected.RightEdge = 0x0101;
  expected.MeasuredValue = 0x0102;
  expected.MeasuredValueUm = 2000000;
  expected.HardwareTolerance = 0xFFFF;
  expected.EdgeCount = 0x0000;
  expected.EdgeSideValue1 = 0x8000;
  expected.EdgeSideValue2 = 0x2345;
  expected.ActualPower = 0x0001;
  expected.MaximumValue = 0xFFFD;
  expected.MinimumValue = 0x7FFF;
  expected.OutputState = 0x010D;
  expected.ActualIntegrationTime = 0x010F;  // word 15; word 14 is not interpreted
  EXPECT_EQ(record, expected);

  // Word 5 is the sensor's teach value: layouts A and C both take it, layout B (um-Teach) not.
  ParameterState expectedState = stateBefore;
  expectedState.A.Set(TeachValue, 0xFFFE);
  expectedState.C.Set(TeachValue, 0xFFFE);
  EXPECT_EQ(state, expectedState);
}

TEST_F(ReplyDecoding, Command1CFillsTheMicrometreValuesAndTheLayoutBBounds) {
  const ParameterState stateBefore = state;
  DecodeRunReply(record, state, wire::cmd::kMeasureExt, frame);

  MeasurementRecord expected = before;
  expected.LeftEdge = 0x0100;
  expected.RightEdge = 0x0101;
  expected.MeasuredValue = 0x0102;
  expected.MeasuredValueUm = 2000000;
  expected.TeachValueUm = -2;
  expected.UpperBoundUm = INT32_MIN;
  expected.LowerBoundUm = 0x12345;
  expected.MaximumValueUm = 0x7FFFFFFD;
  EXPECT_EQ(record, expected);
  EXPECT_EQ(state, stateBefore);
}

class OtherRunCommand : public ReplyDecoding, public testing::WithParamInterface<std::uint16_t> {};

TEST_P(OtherRunCommand, ChangesNothing) {
  const ParameterState stateBefore = state;
  DecodeRunReply(record, state, GetParam(), frame);
  EXPECT_EQ(record, before);
  EXPECT_EQ(state, stateBefore);
}

// 0x108 and 0x11C share their low byte with 8 and 0x1C.
INSTANTIATE_TEST_SUITE_P(Codes, OtherRunCommand,
                         testing::Values(0, 1, 2, wire::cmd::kRecorder, wire::cmd::kRecorderAlt,
                                         0x108, 0x11C, 0xFFFF));

TEST_F(ReplyDecoding, RecorderReplyLeadsWithTheMeasuredValue) {
  DecodeRecorderReply(record, frame);

  MeasurementRecord expected = before;
  expected.MeasuredValue = 0x0100;
  expected.LeftEdge = 0x0101;
  expected.RightEdge = 0x0102;
  expected.MeasuredValueUm = 2000000;
  expected.EdgeCount = 0xFFFE;
  expected.ActualIntegrationTime = 0xFFFF;
  EXPECT_EQ(record, expected);
}

}  // namespace
}  // namespace kvor::wire
