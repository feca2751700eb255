// The callbacks of the parameter controls on Para1Panel, Para2Panel and CalibPanel: context help
// on a right click, and the few that act at once when their value changes (dimming, the
// analog-output group, the threshold lines on the video graphs). None of them talks to the
// sensor. Teach and the millimetre fields of teach and tolerances are in `teach`.
#pragma once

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

// Para2Panel.
void CC_SLIDEpower(app::App& app, gui::Event event);            // Para2Power
void CC_SLIDEIntegrationTime(app::App& app, gui::Event event);  // Para2IntegrationTime
void CC_SLIDEVideoThreshold(app::App& app, gui::Event event);   // Para2VideoThreshold
void CC_NUMTriggThreshold(app::App& app, gui::Event event);     // Para2TriggerThreshold
void CC_DROPpowermode(app::App& app, gui::Event event);         // Para2PowerMode
void CC_DROPtrigmode(app::App& app, gui::Event event);          // Para2TriggerMode

// CalibPanel.
void CC_DROPopmode(app::App& app, gui::Event event);  // CalibOpMode

}  // namespace kvor::params
