// Control events to the program's callbacks. Every callback has the form
//   void CC_Name(app::App& app, gui::Event event)
// acts on the events its control is specified for, and ignores the others.
#pragma once

#include "app/app.h"
#include "app/controls.h"

namespace kvor::program {

using Callback = void (*)(app::App& app, gui::Event event);

// The callback bound to a control, or nullptr for a control that only shows or delivers values.
Callback CallbackOf(gui::Ctl ctl);

void Dispatch(app::App& app, gui::Ctl ctl, gui::Event event);

// The main panel's own events (close, resize).
void DispatchPanel(app::App& app, gui::Panel panel, gui::Event event);

}  // namespace kvor::program
