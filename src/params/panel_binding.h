// Copies between the parameter controls on the panels and a parameter set of any layout (the
// binding table says which control carries which field in each). Showing a set also corrects
// out-of-range values, places the LineGraph cursors, refreshes the threshold lines and dims the
// controls the set's modes make meaningless.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"

namespace kvor::params {

// The panels into the set of `layout`, and that set onto the panels.
void ReadParameterPanelsOf(app::App& app, wire::Layout layout);
void ShowParameterSetOf(app::App& app, wire::Layout layout);

// The same for the layout of each name, as the program's documents call them.
void ReadParameterPanelsA(app::App& app);
void ReadParameterPanelsB(app::App& app);
void ReadParameterPanelsC(app::App& app);
void ShowParameterSetA(app::App& app);
void ShowParameterSetB(app::App& app);
void ShowParameterSetC(app::App& app);

// For the layout of the panels (the profile's, by the presentation rule: hardware type 3: C;
// sub-version below 318: A; else B).
void ReadParameterPanels(app::App& app);
void ShowParameterSet(app::App& app);

// The graphs' lines drawn again, all of them, from `source` or from a set's values, for the
// connected sensor's pixel count and video full scale (wire::LinesOf).
void DrawLines(app::App& app, const wire::LineSource& source);
void DrawLinesOf(app::App& app, const wire::ParameterSet& set);

// Edit marks. The records of the active set the sensor was last read from or sent: record
// `which` as `record` (what the panels read then), and the marks brought up to date.
void NoteSensorHolds(app::App& app, int which, const wire::Record& record);
// What the panels read now, into a copy of the active set (as Send would take it).
wire::ParameterSet PanelReading(const app::App& app);
// Nothing is known of what the sensor holds (another sensor, none): no control is marked.
void ForgetSensorHolds(app::App& app);
// Marks each parameter control whose value differs from what the sensor holds, and clears the
// mark of every other; a record the program has not got from or sent to the sensor marks nothing.
void UpdateEditMarks(app::App& app);

// A field's value as the panels show it: millimetres for the micrometre fields that have a
// millimetre control, the slope in micrometres per pixel, everything else as it stands.
std::string PanelValueText(wire::Layout layout, wire::Field field, std::int32_t value);

// A value shown divided by `factor`, read back: shown x factor, fraction dropped
// (wire::DropFraction), as unsigned 32-bit (a negative value wraps as the sensor's two words would
// hold it).
std::uint32_t ScaledBack(double shown, double factor);

}  // namespace kvor::params
