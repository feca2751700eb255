// The sensor models we know: the hardware type each model code stands for, the four lines of model
// data shown on the calibration panel, and the decimal places its millimetre fields get. Applying
// the model also fits the graphs, drop-downs and fields to the sensor's pixel count and hardware
// sub-version.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/app.h"
#include "app/controls.h"
#include "wire/sensor_identity.h"

namespace kvor::gui {

inline constexpr int kKeepDecimals = -1;

// Decimal places of the three groups of millimetre fields; kKeepDecimals leaves a group as it is.
struct ModelDecimals {
  int measured = kKeepDecimals;    // MainMeasuredMm
  int tolerances = kKeepDecimals;  // MainUpperTolMm, MainLowerTolMm
  int fields = kKeepDecimals;      // Para1UpperTolMm, Para1LowerTolMm, Para2TeachMm
};

// One model as the table gives it for a model code.
struct SensorModel {
  wire::HardwareType type = wire::HardwareType::None;
  std::array<std::string_view, 4> lines{};
  ModelDecimals decimals{};
  // Controls that mean nothing for this model's line; the others of the same set are enabled.
  std::span<const Ctl> dimmed{};
};

// The model for an info kind and model code (line 3 may depend on the hardware sub-version);
// nothing when the code is not in the info kind's tables.
std::optional<SensorModel> FindModel(std::uint16_t infoKind, std::uint16_t modelCode,
                                     std::uint16_t subVersion);

struct PixelScale {
  std::uint16_t pixelCount;  // the pixel count the program works with
  int factor;                // pixels per video sample
};

// Pixels per video sample for a CCD's pixel count. A count we do not know is taken as 1024 pixels.
PixelScale PixelScaleFor(std::uint16_t pixelCount);

// Fits the program to the sensor that SensorIdentity describes: run once the hardware information
// has been stored. Sets the hardware type, the model text, decimals, drop-down items, visible
// fields, video scaling and display limits.
void ApplyModel(app::App& app);

}  // namespace kvor::gui
