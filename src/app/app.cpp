#include "app/app.h"

namespace kvor::app {

void SetStatusText(App& app, std::string_view text) {
  app.StatusText.assign(text.substr(0, kStatusTextMax));
}

void ShowStatus(App& app) {
  app.ui[gui::Ctl::MainStatusLine].SetText(app.StatusText);
}

void ShowLinkStatus(App& app) {
  ShowStatus(app);
  app.ui[gui::Ctl::ConnectStatus].SetText(app.StatusText);
}

void ShowOnStatusLine(App& app, std::string_view text) {
  app.ui[gui::Ctl::MainStatusLine].SetText(text);
}

void ShowValuesStale(App& app, bool stale) {
  if (app.Live.ValuesStale == stale) return;  // called on every frame: a no-op while fresh
  app.Live.ValuesStale = stale;
  for (const gui::Ctl ctl : gui::kLiveValueControls) app.ui.SetStale(ctl, stale);
}

}  // namespace kvor::app
