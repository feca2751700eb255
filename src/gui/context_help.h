// Context help: a right click on a control moves its help box beside the control, shows or hides
// the box, and gives it the control's text. A click on a visible box hides it. Dispatch hands
// every click here first, so a control's callback never sees the right click its help takes.
#pragma once

#include <optional>
#include <string_view>

#include "app/ui.h"

namespace kvor::gui {

enum class HelpBox : std::uint8_t { One, Two, Connection };

// The box's control: help box 1 and 2 on the main panel, the connection dialog's own box.
Ctl CtlOf(HelpBox box);

// Where a control's help box goes, in main-window coordinates: left = anchor's left + `widths`
// times its width + dx, top = anchor's top + dy. The anchor is the control itself unless named.
struct Placement {
  std::optional<Ctl> anchor;
  int widths = 1;
  int dx = 0;
  int dy = 0;
};

// One row of the help table: the control, its box, where the box goes and the text.
struct HelpEntry {
  Ctl ctl;
  HelpBox box;
  Placement place;
  std::string_view text;
};

// The help of a control, or nullptr when it has none.
const HelpEntry* HelpOf(Ctl ctl);

// Help's share of the operator's clicks: a right click on a control with help toggles the help
// (ToggleHelpOf); a left or right click on a help box hides it, and the box takes no other event.
// True when the event was help's, so no callback is to see it.
bool HandleHelpClick(Ui& ui, Ctl ctl, Event event);

// The context help of a right click: moves the control's box to its place, shows it if it was
// hidden or hides it if it was shown (whichever help it was showing), and sets the control's
// text. Does nothing for a control without help.
void ToggleHelpOf(Ui& ui, Ctl ctl);

}  // namespace kvor::gui
