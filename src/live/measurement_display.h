// The measurement displays of the main panel and the roll graph, one pair per device layout:
// RollGraphX shifts the 100-sample history and draws it, ShowMeasurementX brings every other
// display up to date (edges, measured value, analog displays, read-back, the LineGraph's cursors
// and shadow, the output lights). Both read the MeasurementRecord just decoded and the set of
// their layout. Run mode calls the roll graph, then the display; video mode and the data recorder
// call only the display.
#pragma once

#include "app/app.h"

namespace kvor::live {

void RollGraphA(app::App& app);
void RollGraphB(app::App& app);
void RollGraphC(app::App& app);

void ShowMeasurementA(app::App& app);
void ShowMeasurementB(app::App& app);
void ShowMeasurementC(app::App& app);

// The pair of the connected sensor (hardware type 3: C; sub-version below 318: A; else B).
void ShowRunFrame(app::App& app);

}  // namespace kvor::live
