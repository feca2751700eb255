// The measurement displays of the main panel and the roll graph, for any device layout: the roll
// graph's step shifts the 100-sample history and draws it, the display update brings every other
// display up to date (edges, measured value, analog displays, read-back, the LineGraph's cursors
// and shadow, the output lights). Both read the MeasurementRecord just decoded and the set of
// their layout, and reach the window as one readout (app/readout.h). Run mode shows both in one
// readout per frame, roll graph first; video mode and the data recorder only the display.
#pragma once

#include <string_view>

#include "app/app.h"

namespace kvor::live {

void RollGraphOf(app::App& app, wire::Layout layout);
void ShowMeasurementOf(app::App& app, wire::Layout layout);

// The same for the layout of each name, as the program's documents call them.
void RollGraphA(app::App& app);
void RollGraphB(app::App& app);
void RollGraphC(app::App& app);
void ShowMeasurementA(app::App& app);
void ShowMeasurementB(app::App& app);
void ShowMeasurementC(app::App& app);

// Layout B holds its bounds and zoom within the measuring range of the calibration information.
// When none is known (the information could not be read, or its span is 0), run mode says so on
// the status line before its first frame; the roll graph then holds nothing to a range, colours
// the value by the set's own tolerances, and in hardware modes 1 and 3 (a tolerance that is a
// share of the span) leaves it uncoloured.
inline constexpr std::string_view kUnknownMeasuringRangeText =
    "Measuring range unknown - no valid calib.-info!";
void ReportUnknownMeasuringRange(app::App& app);

// The pair of the connected sensor (hardware type 3: C; sub-version below 318: A; else B).
void ShowRunFrame(app::App& app);

}  // namespace kvor::live
