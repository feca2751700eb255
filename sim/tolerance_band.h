// The band the sensor switches its two outputs by: the teach value with the stored tolerances,
// or with the housing potentiometer's symmetric tolerance when the hardware mode enables it.
#pragma once

#include <cstdint>

#include "sim/measurement_scene.h"
#include "sim/parameter_layout.h"
#include "sim/xflash.h"

namespace kvor::sim {

// The sensor reads its potentiometer in 2048 steps. Full travel is the whole line for layouts A
// and C and the whole measuring range for layout B.
inline constexpr int kPotentiometerSteps = 2048;

// Hardware modes 1 and 3 let the potentiometer set the tolerance (a mode above 3 counts as 3).
// Layout C has no hardware mode: its stored tolerances always apply.
bool PotentiometerSetsTolerance(Layout layout, const Records& ram);

// The potentiometer's tolerance at `steps` (0..2048): pixels for layouts A and C, micrometres
// for layout B.
std::int64_t PotentiometerTolerance(const SceneSetup& setup, const MeasuringRange& range,
                                    int steps);

// What the measurement frame reports of the potentiometer: its tolerance in pixels for layouts A
// and C; for layout B its steps, of which the tolerance is that many 2048ths of the range.
std::uint16_t PotentiometerWord(const SceneSetup& setup, int steps);

// The step whose tolerance lies nearest to `tolerance` (the lowest of equals).
int PotentiometerStepFor(const SceneSetup& setup, const MeasuringRange& range,
                         std::int64_t tolerance);

// Teach value and limits in pixels, or in micrometres for layout B.
struct ToleranceBand {
  std::int64_t teach = 0;
  std::int64_t upper = 0;
  std::int64_t lower = 0;
};

ToleranceBand BandOf(const SceneSetup& setup, const Records& ram, const MeasuringRange& range,
                     int potentiometerSteps);

// OUT0 (bit 0) is active above the band, OUT1 (bit 1) below it; polarity 0 inverts both.
std::uint16_t OutputBits(const ToleranceBand& band, std::int64_t value, std::uint16_t polarity);

}  // namespace kvor::sim
