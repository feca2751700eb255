// The dimming and visibility rules that follow from the sensor and from the modes a parameter set
// chooses, in one place: every caller (the connect sequence, showing a set, the mode drop-downs,
// start-up) applies them through these functions.
#pragma once

#include "app/app.h"

namespace kvor::gui {

// Power modes of the light source (the power-mode drop-down's values).
enum PowerMode : int { kPowerStatic = 0, kPowerDynamic = 1, kPowerDynamicIntegrationTime = 2 };

// The buttons that talk to a sensor: Run, Video, Send, Get and Teach. Any value above 1 counts
// as 1.
void SetSensorControlsDimmed(app::App& app, int dimmed);

// Hardware modes 1 and 3 take the tolerance from the sensor's housing potentiometer, so the four
// tolerance fields of Para1Panel (pixels and millimetres) are dimmed.
bool HardwareModeDimsTolerances(int hardwareMode);
void SetToleranceFieldsDimmed(Ui& ui, bool dimmed);

// The analog-output group of the main panel (frame, three displays and the reset button) is shown
// while the analog-output mode is not 0.
void SetAnalogGroupVisible(Ui& ui, bool visible);

// The light source's power slider means nothing while the sensor regulates the power itself.
bool PowerModeDimsPower(int powerMode);

// The power-mode drop-down as the operator changes it: dynamic power dims the power slider,
// dynamic integration time the integration-time field; static undims both.
void ApplyPowerModeChoice(Ui& ui, int powerMode);

}  // namespace kvor::gui
