// What the simulated CCD line sees: an object whose edge moves slowly to and fro, the values
// the sensor derives from it, and the video profile it would read out.
#pragma once

#include <cstdint>

#include "sim/parameter_layout.h"
#include "sim/xflash.h"

namespace kvor::sim {

// The measured quantity follows centre + amplitude * sin(2 pi t / period), in pixels, with a
// jitter of up to `noise` pixels either way (the same at the same time, so runs repeat). It is
// an edge position, or the object's width in the width evaluation mode.
struct EdgeMotion {
  double centre = 512.0;
  double amplitude = 150.0;
  double period = 8.0;
  double noise = 0.0;
};

struct SceneSetup {
  Layout layout = Layout::A;
  std::uint16_t pixelCount = 1024;
  std::uint16_t videoResolution = 256;
};

inline constexpr int kVideoSamples = 256;
inline constexpr std::uint16_t kWidthMode = 2;

// One scan of the line, in pixels.
struct Reading {
  std::uint16_t evalMode = 0;
  std::uint16_t leftEdge = 0;
  std::uint16_t rightEdge = 0;
  std::uint16_t value = 0;
  std::uint16_t edgeCount = 0;
  // How dark the line is just left of a single edge and just right of it (full scale minus the
  // video level there): the side with the larger value is the object's shadow.
  std::uint16_t sideLeft = 0;
  std::uint16_t sideRight = 0;
  std::uint16_t power = 0;
  std::uint16_t integrationTime = 0;
};

Reading TakeReading(const SceneSetup& setup, const Records& ram, const EdgeMotion& motion,
                    double time);

// The full-scale video level; every sample stays a little below it.
std::uint16_t VideoFullScale(std::uint16_t videoResolution);

// Video level of sample 0..255 of the profile that goes with `reading`.
std::uint16_t VideoLevel(const SceneSetup& setup, const Reading& reading, int sample);

// Pixels to micrometres: layouts A and C scale by um-Slope / 1024 and add um-Offset from para1;
// layout B spreads the calibrated measuring range over the pixels.
class MicronScale {
 public:
  MicronScale(const SceneSetup& setup, const Records& ram, const FlashPages& flash);
  std::int32_t Position(double pixels) const;
  std::int32_t Length(double pixels) const;
  // The measured value of `reading` in micrometres (a width has no offset).
  std::int32_t ValueOf(const Reading& reading, double pixels) const;
  double Pixels(std::int32_t micrometres) const;

 private:
  double perPixel_ = 1.0;
  double offset_ = 0.0;
};

}  // namespace kvor::sim
