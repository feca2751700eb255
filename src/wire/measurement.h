// The values of the latest run-mode or recorder reply, and their decoding.
#pragma once

#include <cstdint>

#include "wire/frame.h"
#include "wire/parameter_set.h"

namespace kvor::wire {

struct MeasurementRecord {
  std::uint16_t LeftEdge = 0;
  std::uint16_t RightEdge = 0;
  std::uint16_t MeasuredValue = 0;
  std::int32_t MeasuredValueUm = 0;
  std::uint16_t HardwareTolerance = 0;
  std::uint16_t EdgeCount = 0;
  std::uint16_t EdgeSideValue1 = 0;
  std::uint16_t EdgeSideValue2 = 0;
  std::uint16_t ActualPower = 0;
  std::uint16_t MaximumValue = 0;
  std::uint16_t MinimumValue = 0;
  std::uint16_t OutputState = 0;
  std::uint16_t ActualIntegrationTime = 0;
  std::int32_t TeachValueUm = 0;
  // The layout-B bounds: a 0x1C reply brings the sensor's, the roll graph puts its own in their
  // place, held within the measuring range.
  std::int32_t UpperBoundUm = 0;
  std::int32_t LowerBoundUm = 0;
  std::int32_t MaximumValueUm = 0;
  std::int32_t MinimumValueUm = 0;  // no reply carries it

  friend bool operator==(const MeasurementRecord&, const MeasurementRecord&) = default;
};

// command is the run-mode request just answered: 8 or 0x1C; any other code changes nothing.
// A command 8 reply also carries the sensor's teach value into Teach-Value of layouts A and C.
void DecodeRunReply(MeasurementRecord& record, ParameterState& state, std::uint16_t command,
                    const FrameWords& frameData);

// Words 0-6 of a recorder (0x12) reply.
void DecodeRecorderReply(MeasurementRecord& record, const FrameWords& frameData);

// Whether a measurement (8, 0x1C) or recorder (0x12) reply of kind `replyKind` (its ReplyCode)
// can have come from a sensor of `pixelCount` pixels: its edges and measured value lie on the
// line, and it counts no more edges than the line has pixels. A frame that fails was damaged on
// its way (junk that happens to begin like a reply) and is not shown or recorded. Micrometre
// values and the held maximum and minimum are not judged; a reply of another kind always passes.
bool PlausibleMeasurement(int replyKind, const FrameWords& frameData, std::uint16_t pixelCount);

}  // namespace kvor::wire
