// Drawing the video line and its threshold lines into the video graphs.
#pragma once

#include <array>
#include <cstdint>

#include "app/app.h"

namespace kvor::gui {

// The video line in red and the video-threshold line in dark green, at the given x positions.
void PlotVideoGraph(app::App& app, const std::array<std::uint16_t, 256>& samples,
                    const std::array<std::uint16_t, 256>& thresholdLine,
                    const std::array<double, 256>& xPositions);

// The video line in red, the trigger threshold in grey, the bounds in dark green and the teach
// value as a thin black dashed line, over the sample index. The x axis spans the x positions, the
// y axis the sensor's video full scale (VideoMax).
void PlotTriggerGraph(app::App& app, const std::array<std::uint16_t, 256>& samples,
                      const std::array<double, 256>& xPositions);

}  // namespace kvor::gui
