// The callbacks of the parameter controls on Para1Panel, Para2Panel and CalibPanel: context help
// on a right click, and the few that act at once when their value changes (dimming, the
// analog-output group, the threshold lines on the video graphs, the millimetre to pixel
// conversions of teach and tolerances). None of them talks to the sensor.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "app/controls.h"

namespace kvor::params {

// Para1Panel.
void CC_DROPevalmode(app::App& app, gui::Event event);  // Para1EvalMode
void CC_DROPhardware(app::App& app, gui::Event event);  // Para1HardwareMode
void CC_DROPpolarity(app::App& app, gui::Event event);  // Para1Polarity
void CC_DROPaverage(app::App& app, gui::Event event);   // Para1Average
void CC_DROPanaMode(app::App& app, gui::Event event);   // Para1AnalogMode
void CC_DROPzoomMode(app::App& app, gui::Event event);  // Para1ZoomMode
// On the millimetre tolerance fields; their help is anchored to the pixel fields.
void CC_NEDITToleranceUP(app::App& app, gui::Event event);  // Para1UpperTolMm
void CC_NEDITToleranceLO(app::App& app, gui::Event event);  // Para1LowerTolMm

// Para2Panel.
void CC_SLIDEpower(app::App& app, gui::Event event);            // Para2Power
void CC_SLIDEIntegrationTime(app::App& app, gui::Event event);  // Para2IntegrationTime
void CC_SLIDEVideoThreshold(app::App& app, gui::Event event);   // Para2VideoThreshold
void CC_NUMTriggThreshold(app::App& app, gui::Event event);     // Para2TriggerThreshold
void CC_DROPpowermode(app::App& app, gui::Event event);         // Para2PowerMode
void CC_DROPtrigmode(app::App& app, gui::Event event);          // Para2TriggerMode
void CC_ButtonTeach(app::App& app, gui::Event event);           // Para2Teach
// On the millimetre teach field; its help is anchored to the pixel field.
void CC_NEDITTeach(app::App& app, gui::Event event);  // Para2TeachMm

// CalibPanel.
void CC_DROPopmode(app::App& app, gui::Event event);  // CalibOpMode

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
