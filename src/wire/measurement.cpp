#include "wire/measurement.h"

#include <array>
#include <cstddef>

namespace kvor::wire {

namespace {

using Word16 = std::uint16_t MeasurementRecord::*;
using Word32 = std::int32_t MeasurementRecord::*;

struct Slot16 {
  std::size_t word;
  Word16 field;
};
struct Slot32 {
  std::size_t word;  // low half; the high half follows
  Word32 field;
};

using R = MeasurementRecord;

// Command 8: word 5 (teach) goes into the parameter sets, word 14 is not interpreted.
constexpr Slot16 kRun8Words[] = {
    {0, &R::LeftEdge},          {1, &R::RightEdge},    {2, &R::MeasuredValue},
    {6, &R::HardwareTolerance}, {7, &R::EdgeCount},    {8, &R::EdgeSideValue1},
    {9, &R::EdgeSideValue2},    {10, &R::ActualPower}, {11, &R::MaximumValue},
    {12, &R::MinimumValue},     {13, &R::OutputState}, {15, &R::ActualIntegrationTime},
};
constexpr Slot32 kRun8Pairs[] = {{3, &R::MeasuredValueUm}};

// Command 0x1C: words 13-15 are not interpreted.
constexpr Slot16 kRun1CWords[] = {{0, &R::LeftEdge}, {1, &R::RightEdge}, {2, &R::MeasuredValue}};
constexpr Slot32 kRun1CPairs[] = {{3, &R::MeasuredValueUm},
                                  {5, &R::TeachValueUm},
                                  {7, &R::UpperBoundUm},
                                  {9, &R::LowerBoundUm},
                                  {11, &R::MaximumValueUm}};

// Recorder (0x12) replies lead with the measured value, unlike command 8.
constexpr Slot16 kRecorderWords[] = {{0, &R::MeasuredValue},
                                     {1, &R::LeftEdge},
                                     {2, &R::RightEdge},
                                     {5, &R::EdgeCount},
                                     {6, &R::ActualIntegrationTime}};
constexpr Slot32 kRecorderPairs[] = {{3, &R::MeasuredValueUm}};

template <std::size_t N16, std::size_t N32>
void Fill(MeasurementRecord& record, const FrameWords& words, const Slot16 (&slots)[N16],
          const Slot32 (&pairs)[N32]) {
  for (const Slot16& s : slots) record.*s.field = words[s.word];
  for (const Slot32& s : pairs) record.*s.field = PairAt(words, s.word);
}

}  // namespace

void DecodeRunReply(MeasurementRecord& record, ParameterState& state, std::uint16_t command,
                    const FrameWords& frameData) {
  switch (command) {
    case cmd::kMeasure:
      Fill(record, frameData, kRun8Words, kRun8Pairs);
      // The sensor's own teach value; A and C both take it, whichever layout is in use.
      state.A.Set(Field::TeachValue, frameData[5]);
      state.C.Set(Field::TeachValue, frameData[5]);
      break;
    case cmd::kMeasureExt:
      Fill(record, frameData, kRun1CWords, kRun1CPairs);
      break;
    default:
      break;
  }
}

void DecodeRecorderReply(MeasurementRecord& record, const FrameWords& frameData) {
  Fill(record, frameData, kRecorderWords, kRecorderPairs);
}

bool PlausibleMeasurement(int replyKind, const FrameWords& frameData, std::uint16_t pixelCount) {
  // The pixel fields of each reply kind: edges and measured value, then the edge count.
  struct PixelWords {
    int kind;
    std::array<std::size_t, 3> onTheLine;
    int edgeCount;  // its word, or -1 when the reply carries none
  };
  constexpr PixelWords kPixelWords[] = {
      {reply::kMeasure, {0, 1, 2}, 7},
      {reply::kMeasureExt, {0, 1, 2}, -1},
      {reply::kRecorder, {0, 1, 2}, 5},
  };
  for (const PixelWords& p : kPixelWords) {
    if (p.kind != replyKind) continue;
    for (const std::size_t w : p.onTheLine) {
      if (frameData[w] > pixelCount) return false;
    }
    return p.edgeCount < 0 || frameData[static_cast<std::size_t>(p.edgeCount)] <= pixelCount;
  }
  return true;
}

}  // namespace kvor::wire
