// The banner at the top of the main panel: logo, colours and company texts of the branding the
// program is built with.
#pragma once

#include <string_view>

#include "app/app.h"

namespace kvor::gui {

inline constexpr int kBrandingPlain = 0;
inline constexpr int kBrandingTarnwell = 2;
inline constexpr int kBrandingVelk = 3;
// The branding this program is built with.
inline constexpr int kBuiltBranding = kBrandingTarnwell;

void ApplyBranding(app::App& app, int selector);

}  // namespace kvor::gui
