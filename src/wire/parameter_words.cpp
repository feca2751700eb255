#include "wire/parameter_words.h"

#include <algorithm>

namespace kvor::wire {

void EncodeParameterWords(const ParameterState& state, const SensorProfile& sensor, int which,
                          FrameWords& frameData) {
  const ParameterSet& set = state.SetOf(sensor.conversionLayout);
  std::ranges::copy(set.RecordOf(which), frameData.begin());
}

void DecodeParameterWords(ParameterState& state, const SensorProfile& sensor, int which,
                          const FrameWords& frameData) {
  Record& record = state.SetOf(sensor.conversionLayout).RecordOf(which);
  std::copy_n(frameData.begin(), record.size(), record.begin());
}

}  // namespace kvor::wire
