// Conversion between the active parameter set and the 15 data words of a frame.
#pragma once

#include "wire/frame.h"
#include "wire/parameter_set.h"
#include "wire/sensor_identity.h"
#include "wire/threshold_lines.h"

namespace kvor::wire {

// Writes record `which` (0 = para0, 1 = para1) of the set the conversion rule selects into words
// 0-14 of frameData (word 15 untouched), then refreshes the lines from that set.
void EncodeParameterWords(ParameterState& state, const SensorIdentity& sensor, int which,
                          FrameWords& frameData, ThresholdLines& lines);

// The reverse: words 0-14 into record `which` of that set, nothing else, then the lines.
void DecodeParameterWords(ParameterState& state, const SensorIdentity& sensor, int which,
                          const FrameWords& frameData, ThresholdLines& lines);

}  // namespace kvor::wire
