// The callbacks of the parameter controls on Para1Panel, Para2Panel and CalibPanel: context help
// on a right click, and the few that act at once when their value changes (dimming, the
// analog-output group, the threshold lines on the video graphs). None of them talks to the
// sensor. Teach and the millimetre fields of teach and tolerances are in `teach`.
#pragma once

#include "app/app.h"
#include "app/controls.h"

namespace kvor::params {

// Para1Panel.
void CC_DROPhardware(app::App& app, gui::Event event);  // Para1HardwareMode
void CC_DROPanaMode(app::App& app, gui::Event event);   // Para1AnalogMode

// Para2Panel.
void CC_SLIDEVideoThreshold(app::App& app, gui::Event event);  // Para2VideoThreshold
void CC_NUMTriggThreshold(app::App& app, gui::Event event);    // Para2TriggerThreshold
void CC_DROPpowermode(app::App& app, gui::Event event);        // Para2PowerMode

}  // namespace kvor::params
