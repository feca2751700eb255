// Conversion between the active parameter set and the 15 data words of a frame. Nothing else
// changes: the graphs' lines follow the set when it is shown or read from the panels.
#pragma once

#include "wire/frame.h"
#include "wire/parameter_set.h"
#include "wire/sensor_profile.h"

namespace kvor::wire {

// Writes record `which` (0 = para0, 1 = para1) of the set the conversion rule selects (the
// profile's conversionLayout) into words 0-14 of frameData; word 15 is untouched.
void EncodeParameterWords(const ParameterState& state, const SensorProfile& sensor, int which,
                          FrameWords& frameData);

// The reverse: words 0-14 into record `which` of that set, nothing else.
void DecodeParameterWords(ParameterState& state, const SensorProfile& sensor, int which,
                          const FrameWords& frameData);

}  // namespace kvor::wire
