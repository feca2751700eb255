// The item lists of the drop-downs, as the program starts. The model table replaces some of them
// (evaluation modes, power modes, the last trigger mode) once a sensor is identified.
#pragma once

#include "app/ui.h"

namespace kvor::gui {

void InitRingItems(Ui& ui);

}  // namespace kvor::gui
