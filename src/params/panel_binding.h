// Copies between the parameter controls on the panels and a parameter set, one pair of
// operations per layout. Showing a set also corrects out-of-range values, places the LineGraph
// cursors, refreshes the threshold lines and dims the controls the set's modes make meaningless.
#pragma once

#include <cstdint>

#include "app/app.h"

namespace kvor::params {

void ReadParameterPanelsA(app::App& app);
void ReadParameterPanelsB(app::App& app);
void ReadParameterPanelsC(app::App& app);

void ShowParameterSetA(app::App& app);
void ShowParameterSetB(app::App& app);
void ShowParameterSetC(app::App& app);

// The pair chosen by the presentation rule (hardware type 3: C; sub-version below 318: A; else B).
void ReadParameterPanels(app::App& app);
// The panels into the set of the given layout.
void ReadParameterPanelsOf(app::App& app, wire::Layout layout);
void ShowParameterSet(app::App& app);

// The graphs' lines drawn again, all of them, from `source` or from a set's values, for the
// connected sensor's pixel count and video full scale (wire::LinesOf).
void DrawLines(app::App& app, const wire::LineSource& source);
void DrawLinesOf(app::App& app, const wire::ParameterSet& set);

// A real number with its fraction dropped toward zero. A value within floating-point noise of a
// whole number counts as that number, so 1.001 mm read back as 1.001 x 1000 is 1001 micrometres
// and not 1000. NaN is 0; the result is limited to +-9e15.
std::int64_t DropFraction(double value);
// A value shown divided by `factor`, read back: shown x factor, fraction dropped, as unsigned
// 32-bit (a negative value wraps as the sensor's two words would hold it).
std::uint32_t ScaledBack(double shown, double factor);

}  // namespace kvor::params
