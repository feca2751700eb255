// The banner at the top of the main panel: logo, colours and company texts of the branding the
// program is built with.
#pragma once

#include <string_view>

#include "app/app.h"

namespace kvor::gui {

inline constexpr app::Brand kBrandingPlain = app::Brand::Plain;
inline constexpr app::Brand kBrandingTarnwell = app::Brand::Tarnwell;
inline constexpr app::Brand kBrandingVelk = app::Brand::Velk;
// The branding this program is built with.
inline constexpr app::Brand kBuiltBranding = kBrandingTarnwell;

// Any other value leaves the banner as the panel file has it.
void ApplyBranding(app::App& app, app::Brand selector);

}  // namespace kvor::gui
