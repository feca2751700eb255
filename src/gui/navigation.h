// The four tab buttons, which show one of the tab panels below the button row.
#pragma once

#include "app/app.h"

namespace kvor::gui {

inline constexpr int kTabPanelLeft = 8;
inline constexpr int kTabPanelTop = 105;
inline constexpr int kConnectPanelLeft = 336;
inline constexpr int kConnectPanelTop = 278;

void CC_TOGGBTN_Para1(app::App& app, Event event);
void CC_TOGGBTN_Para2(app::App& app, Event event);
void CC_TOGGBTN_Recorder(app::App& app, Event event);
void CC_TOGGBTN_Calib(app::App& app, Event event);

// Start-up placement: the tab panels share one place, the connection panel has its own.
void PlacePanels(Ui& ui);

}  // namespace kvor::gui
