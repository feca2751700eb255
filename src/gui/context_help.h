// Context help: a right click on a control moves its help box beside the control, shows or hides
// the box, and gives it the control's text. A click on a visible box hides it.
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

// The context help of a right click: moves the control's box to its place, shows it if it was
// hidden or hides it if it was shown (whichever help it was showing), and sets the control's
// text. Does nothing for a control without help.
void ToggleHelpOf(Ui& ui, Ctl ctl);

}  // namespace kvor::gui
