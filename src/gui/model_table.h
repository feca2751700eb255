// How the panels present the sensor model: the four lines of model data the calibration panel
// shows, and everything the sensor's profile changes on the panels (decimals, drop-down items,
// visible and dimmed fields, the video axis). The facts themselves (type, pixel count, video full
// scale, which settings a line has) are the sensor's profile (wire/sensor_profile.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "app/controls.h"
#include "wire/sensor_identity.h"

namespace kvor::gui {

// One model as the table gives it for a model code: its type and its four lines of text.
struct SensorModel {
  wire::HardwareType type = wire::HardwareType::None;
  std::array<std::string_view, 4> lines{};
};

// The model for an info kind and model code (line 3 may depend on the hardware sub-version);
// nothing when the code is not in the info kind's tables.
std::optional<SensorModel> FindModel(std::uint16_t infoKind, std::uint16_t modelCode,
                                     std::uint16_t subVersion);

// Fits the panels to App::Profile, the sensor just identified: the model text, decimals,
// drop-down items, visible and dimmed fields and the video axis.
void ApplyModel(app::App& app);

}  // namespace kvor::gui
