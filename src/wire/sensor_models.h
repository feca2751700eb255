// The sensor models we know, as facts of the sensor: the hardware type each model code stands
// for, the settings its line has, the decimal places its millimetre values are shown with, the
// pixel counts the program works with. What the calibration panel writes about a model (its four
// lines of text) is the panels' business (gui/model_table).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "wire/sensor_identity.h"

namespace kvor::wire {

inline constexpr int kKeepDecimals = -1;

// Decimal places of the three groups of millimetre values; kKeepDecimals: the model has none of
// its own, and the group stays as it is shown.
struct ShownDecimals {
  int measured = kKeepDecimals;    // the measured value
  int tolerances = kKeepDecimals;  // the main panel's two tolerance displays
  int fields = kKeepDecimals;      // the parameter panels' tolerance and teach fields

  friend bool operator==(const ShownDecimals&, const ShownDecimals&) = default;
};

// The settings a model's line has; the others mean nothing for it.
struct ModelSettings {
  bool hardwareMode = true;
  bool triggerThreshold = true;
  bool ccdOpMode = true;

  friend bool operator==(const ModelSettings&, const ModelSettings&) = default;
};

// One model as the tables give it for an info kind and a model code.
struct ModelFacts {
  HardwareType type = HardwareType::None;
  ShownDecimals decimals;
  ModelSettings settings;
  // Where the model stands in the tables: which table (in search order), which row, and whether
  // the code is the row's second one (an angled variant, or the KX line's second code). The
  // texts of the calibration panel are kept in the same order.
  int table = 0;
  int row = 0;
  bool variant = false;
};

// Whether the info kind has model tables at all.
bool HasModelTables(std::uint16_t infoKind);

// The model for an info kind and model code; nothing when the code is not in its tables.
std::optional<ModelFacts> FindModelFacts(std::uint16_t infoKind, std::uint16_t modelCode);

// Whether a sensor of `type` and `modelCode` measures peaks (the angled models, the KX line's
// angled codes among them), not edges.
bool MeasuresPeaks(HardwareType type, std::uint16_t modelCode);

struct PixelScale {
  std::uint16_t pixelCount;  // the pixel count the program works with
  int factor;                // pixels per video sample
};

// Pixels per video sample for a CCD's pixel count. A count we do not know is taken as 1024 pixels.
PixelScale PixelScaleFor(std::uint16_t pixelCount);

// The type as the tool names it: "edge", "angled", "KX line", "unknown".
std::string_view TypeName(HardwareType type);

}  // namespace kvor::wire
