#include "gui/dimming.h"

#include <algorithm>

namespace kvor::gui {

void SetSensorControlsDimmed(app::App& app, int dimmed) {
  const bool dim = std::min(dimmed, 1) != 0;
  for (Ctl c : {Ctl::MainRun, Ctl::MainVideo, Ctl::MainSend, Ctl::MainGet, Ctl::Para2Teach}) {
    app.ui.SetDimmed(c, dim);
  }
}

bool HardwareModeDimsTolerances(int hardwareMode) {
  return hardwareMode == 1 || hardwareMode == 3;
}

void SetToleranceFieldsDimmed(Ui& ui, bool dimmed) {
  for (const Ctl ctl :
       {Ctl::Para1UpperTolPx, Ctl::Para1LowerTolPx, Ctl::Para1UpperTolMm, Ctl::Para1LowerTolMm}) {
    ui.SetDimmed(ctl, dimmed);
  }
}

void SetAnalogGroupVisible(Ui& ui, bool visible) {
  for (const Ctl ctl : {Ctl::MainAnalogGroup, Ctl::MainAnalog1, Ctl::MainAnalog2, Ctl::MainAnalog3,
                        Ctl::MainReset}) {
    ui.SetVisible(ctl, visible);
  }
}

bool PowerModeDimsPower(int powerMode) {
  return powerMode == kPowerDynamic;
}

void ApplyPowerModeChoice(Ui& ui, int powerMode) {
  ui.SetDimmed(Ctl::Para2Power, PowerModeDimsPower(powerMode));
  ui.SetDimmed(Ctl::Para2IntegrationTime, powerMode == kPowerDynamicIntegrationTime);
}

}  // namespace kvor::gui
