// The arithmetic of the measurement displays and the roll graph, on plain values: which tolerances
// apply, the band, the zoomed y range, the out-of-tolerance colour, the position cursor, the
// shadow on the CCD line, the output lights and the values the analog displays and the two extra
// roll-graph traces follow. Layouts A and C work in pixels, layout B in micrometres.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kvor::live {

inline constexpr int kRollTraces = 6;
inline constexpr int kRollSamples = 100;
inline constexpr int kRollPointsPerScreen = 101;

// Hardware modes 1 and 3 take a symmetric tolerance from the sensor's housing potentiometer.
constexpr bool HardwareModeUsesPotentiometer(int hardwareMode) {
  return hardwareMode == 1 || hardwareMode == 3;
}

struct ToleranceValues {
  std::int32_t upper = 0;
  std::int32_t lower = 0;
  friend bool operator==(const ToleranceValues&, const ToleranceValues&) = default;
};

// Layouts A and C: the set's tolerances, or the sensor's hardware tolerance on both sides when
// the hardware mode says so (`hasHardwareMode` false for layout C).
ToleranceValues PixelTolerances(bool hasHardwareMode, int hardwareMode,
                                std::uint16_t hardwareTolerance, std::uint16_t upperTolerance,
                                std::uint16_t lowerTolerance);

// A tolerance in pixels shown in millimetres: tolerance x um-Slope / 1024000.
double ToleranceMm(std::int32_t tolerancePixels, std::uint32_t umSlope);

// Traces 5 and 6 of the roll graph, and analog display 1 (the value the analog output follows).
struct AnalogTraces {
  double trace5 = 0.0;
  double trace6 = 0.0;
  friend bool operator==(const AnalogTraces&, const AnalogTraces&) = default;
};
// `replaceUnsetMinimum`: in mode 2 a minimum of pixelCount - 1 (none held yet) is drawn at 1
// (pixel layouts only).
AnalogTraces AnalogOutTraces(int analogOutMode, double measured, double maximum, double minimum,
                             int pixelCount, bool replaceUnsetMinimum);
// Analog display 1 by the analog-output mode: maximum, minimum, their difference, else measured.
double AnalogDisplayValue(int analogOutMode, double measured, double maximum, double minimum);

struct YRange {
  double min = 0.0;
  double max = 0.0;
  friend bool operator==(const YRange&, const YRange&) = default;
};

// One roll-graph step of the pixel layouts, computed from the set and the reply.
struct PixelRollInput {
  std::uint16_t teach = 0;
  ToleranceValues tolerances;
  std::uint16_t measured = 0;
  std::uint16_t maximum = 0;
  std::uint16_t minimum = 0;
  int analogOutMode = 0;
  int pixelCount = 0;
};
struct PixelRollStep {
  std::int32_t upperLimit = 0;  // the band, clamped into 1 .. pixelCount - 1
  std::int32_t lowerLimit = 0;
  YRange zoom;  // the zoomed y range, clamped likewise
  bool outOfTolerance = false;
  std::array<double, kRollTraces> sample{};  // upper, lower, teach, measured, trace 5, trace 6
};
PixelRollStep PixelRoll(const PixelRollInput& in);

// Layout B: the working tolerances, bounds and zoom of one roll-graph step, in micrometres. The
// measuring range of the calibration information holds the band and the zoom. A span of 0 or
// less means no range is known (the information could not be read): then nothing is held to it,
// the y axis without zoom is the zoomed one, and the potentiometer's tolerance, a share of the
// span, is unknown too, so there is no band to colour the measured value by.
constexpr bool MeasuringRangeKnown(std::int32_t rangeSpanUm) {
  return rangeSpanUm > 0;
}

struct MicrometreRollInput {
  int hardwareMode = 0;
  std::uint16_t hardwareTolerance = 0;
  std::int32_t teachUm = 0;
  std::int32_t toleranceHighUm = 0;
  std::int32_t toleranceLowUm = 0;
  std::int32_t rangeStartUm = 0;
  std::int32_t rangeSpanUm = 0;
  std::int32_t measuredUm = 0;
  std::int32_t maximumUm = 0;
  std::int32_t minimumUm = 0;
  int analogOutMode = 0;
  int pixelCount = 0;
};
struct MicrometreRollStep {
  bool tolerancesFromSet = true;  // hardware modes 0 and 2; else the potentiometer's share
  bool rangeKnown = true;
  ToleranceValues tolerances;  // after the bounds were held within the measuring range
  std::int32_t upperBoundUm = 0;
  std::int32_t lowerBoundUm = 0;
  int rangeMinMm = 0;  // the y axis without zoom, whole millimetres
  int rangeMaxMm = 0;
  YRange zoomMm;       // the zoomed y axis, whole millimetres; never empty
  bool judged = true;  // there is a band to colour by; without one, outOfTolerance stays false
  bool outOfTolerance = false;
  std::array<double, kRollTraces> sample{};  // in millimetres
};
MicrometreRollStep MicrometreRoll(const MicrometreRollInput& in);

// Whether the measured value lies outside the band the displays colour by. Layout A: the lower
// limit is raised to 1; layout C also lowers the upper limit to the pixel count.
bool PixelDisplayOutOfTolerance(std::uint16_t teach, ToleranceValues tolerances,
                                std::uint16_t measured, bool limitUpperToPixelCount,
                                int pixelCount);

enum class CursorRule : std::uint8_t {
  EdgeSensorTakesEdges,    // layouts A and B: a hardware-type-1 sensor shows the edge itself
  AngledSensorTakesMiddle  // layout C: only a hardware-type-2 sensor shows the middle
};
// The LineGraph's position cursor for the evaluation mode, before it is held on the line.
int CursorPosition(int evalMode, int hardwareType, std::uint16_t leftEdge, std::uint16_t rightEdge,
                   CursorRule rule);
// Held within the evaluation window and the line; 0 becomes 1.
int ClampCursor(int position, int evalPixelMin, int evalPixelMax, int pixelCount);

// The object's shadow on the LineGraph, from x0 to x1 (none without an edge).
struct Shadow {
  double x0 = 0.0;
  double x1 = 0.0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};
std::optional<Shadow> ShadowOf(std::uint16_t edgeCount, std::uint16_t leftEdge,
                               std::uint16_t rightEdge, std::uint16_t sideValue1,
                               std::uint16_t sideValue2, int evalPixelMax);

// The two switching-output lights: 1 OUT0, 2 OUT1, 3 both, anything else neither.
struct OutputLights {
  bool out0 = false;
  bool out1 = false;
  friend bool operator==(const OutputLights&, const OutputLights&) = default;
};
OutputLights OutputLightsOf(std::uint16_t outputState);

}  // namespace kvor::live
