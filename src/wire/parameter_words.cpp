#include "wire/parameter_words.h"

#include <algorithm>

namespace kvor::wire {

void EncodeParameterWords(ParameterState& state, const SensorIdentity& sensor, int which,
                          FrameWords& frameData, ThresholdLines& lines) {
  const ParameterSet& set = state.SetOf(ConversionLayout(sensor));
  std::ranges::copy(set.RecordOf(which), frameData.begin());
  RefreshLines(lines, set, sensor.PixelCount);
}

void DecodeParameterWords(ParameterState& state, const SensorIdentity& sensor, int which,
                          const FrameWords& frameData, ThresholdLines& lines) {
  ParameterSet& set = state.SetOf(ConversionLayout(sensor));
  Record& record = set.RecordOf(which);
  std::copy_n(frameData.begin(), record.size(), record.begin());
  RefreshLines(lines, set, sensor.PixelCount);
}

}  // namespace kvor::wire
