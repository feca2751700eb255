// Teach and tolerances: the Teach button, which asks the sensor to take its current position as
// the new set-point, and the millimetre fields of the teach value and the tolerances, which the
// program turns into pixels (layouts A and C) or micrometre bounds (layout B).
#pragma once

#include <cstdint>

#include "app/app.h"
#include "app/controls.h"
#include "app/result.h"

namespace kvor::params {

// The Teach button: the panels into the set the request frames are made of, then TeachSetpoint.
void CC_ButtonTeach(app::App& app, gui::Event event);  // Para2Teach

// Asks the sensor to take its current position as the new set-point (the request carries para0
// of the set its frames are made of, as it stands) and fetches both records from RAM, which shows
// them. No answer: "Timeout RS232-Line!" and StopFlag raised. The first failure, or Answered.
app::Result TeachSetpoint(app::App& app);
// On the millimetre teach field; its help is anchored to the pixel field.
void CC_NEDITTeach(app::App& app, gui::Event event);  // Para2TeachMm
// On the millimetre tolerance fields; their help is anchored to the pixel fields.
void CC_NEDITToleranceUP(app::App& app, gui::Event event);  // Para1UpperTolMm
void CC_NEDITToleranceLO(app::App& app, gui::Event event);  // Para1LowerTolMm

// Conversions of the millimetre fields (halfway values round away from zero).
// Teach, layouts A and C: (mm x 1000 - offset, at least 0) / umPerPixel, rounded; above
// pixelCount it becomes pixelCount - 1, and 0 becomes 1.
int TeachPixelsOfMm(double mm, double offsetUm, double umPerPixel, int pixelCount);
// Tolerance: mm x 1000 / umPerPixel, rounded, kept as 16 bits.
std::uint16_t TolerancePixelsOfMm(double mm, double umPerPixel);
// The scale of those conversions: um-Slope / 1024 of layout A for model codes up to 20000, of
// layout C above.
double TeachScaleOf(const app::App& app);

}  // namespace kvor::params
