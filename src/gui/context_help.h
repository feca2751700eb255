// Context help: a right click on a control moves its help box beside the control, shows or hides
// the box, and gives it the control's text. A click on a visible box hides it.
#pragma once

#include <string_view>

#include "app/ui.h"

namespace kvor::gui {

enum class HelpBox : std::uint8_t { One, Two, Connection };

// The box's control: help box 1 and 2 on the main panel, the connection dialog's own box.
Ctl CtlOf(HelpBox box);

struct HelpEntry {
  Ctl ctl;
  HelpBox box;
  std::string_view text;
};

// The help of a control, or nullptr when it has none.
const HelpEntry* HelpOf(Ctl ctl);

// Moves the box to (left, top) in main-window coordinates, inverts its visibility and sets text.
void ToggleHelp(Ui& ui, HelpBox box, int left, int top, std::string_view text);

// The control's own help (box and text from the table), placed `gap` pixels right of the
// control's right edge and `above` pixels above its top. Does nothing for a control without help.
void ShowHelpBeside(Ui& ui, Ctl ctl, int gap, int above);
// As above, measured from the control's left edge instead of its right edge.
void ShowHelpFromLeft(Ui& ui, Ctl ctl, int offset, int above);

}  // namespace kvor::gui
