/*
 * Dresses the main banner for the chosen brand: its back colour, the logo and the lines of text.
 * ApplyBranding picks the case and passes fixed positions and sizes to ShowLogo and AddText, which
 * hand them on to app.ui. The application name, version and build text come from app.About and the
 * logo folder from app.Files, so both must be filled in first.
 */
#include "gui/branding.h"

#include <string>

namespace kvor::gui {

namespace {

// The logo is a bare file name, joined to ProgramDir when it is loaded.
struct Company {
  const char* logo;
  const char* name;
  const char* telephone;
  const char* web;
};

// The telephone and web lines are placeholders until the companies' real ones are supplied.
constexpr Company kTarnwell = {"logo_tw.bmp", "Tarnwell GmbH", "Tel.: +00 000 000000 (placeholder)",
                               "www.tarnwell.example"};
constexpr Company kVelk = {"logo_velk.bmp", "velk electronic gmbh",
                           "Tel.: +00 000 000000 (placeholder)", "www.velk.example"};

constexpr Rgb kTarnwellBlue = 0x0080FF;

// Copies the text into a string of its own, so the view need only last for the call.
void AddText(app::App& app, std::string_view text, Rgb color, Rgb background, int left, int top,
             int points) {
  app.ui.AddBannerText(
      {std::string(text), color, background, left, top, points, app.About.BuildText});
}

void ShowLogo(app::App& app, const Company& company, int left, int top) {
  app.ui.Move(Ctl::MainLogo, left, top);
  app.ui.SetVisible(Ctl::MainLogo, true);
  // A missing logo leaves the picture empty; the program starts all the same.
  app.ui.LoadPicture(Ctl::MainLogo, app.Files.ProgramDir / company.logo);
}

}  // namespace

void ApplyBranding(app::App& app, app::Brand selector) {
  switch (selector) {
    case kBrandingPlain:
      app.ui.SetBackColor(Ctl::MainBanner, kWhite);
      // Hidden explicitly, since the other two brands make the same control visible.
      app.ui.SetVisible(Ctl::MainLogo, false);
      AddText(app, app.About.AppName, kWhite, kGrey, 20, 20, 18);
      AddText(app, app.About.VersionText, kWhite, kGrey, 170, 26, 11);
      break;
    case kBrandingTarnwell:
      app.ui.SetBackColor(Ctl::MainBanner, kTarnwellBlue);
      ShowLogo(app, kTarnwell, 300, 10);
      AddText(app, kTarnwell.name, kTarnwellBlue, kWhite, 15, 10, 11);
      AddText(app, kTarnwell.telephone, kTarnwellBlue, kWhite, 15, 25, 11);
      AddText(app, kTarnwell.web, kTarnwellBlue, kWhite, 15, 40, 11);
      AddText(app, app.About.AppName, kTarnwellBlue, kWhite, 300, 35, 18);
      AddText(app, app.About.VersionText, kTarnwellBlue, kWhite, 450, 40, 11);
      break;
    // Nothing here measures text: the telephone line starts at 549 and has 151 units before the
    // logo at 700, so a longer text needs a new left edge.
    case kBrandingVelk:
      app.ui.SetBackColor(Ctl::MainBanner, kWhite);
      ShowLogo(app, kVelk, 700, 10);
      AddText(app, kVelk.name, kBlack, kWhite, 585, 10, 12);
      AddText(app, kVelk.telephone, kBlack, kWhite, 549, 26, 12);
      AddText(app, kVelk.web, kBlack, kWhite, 628, 41, 12);
      AddText(app, app.About.AppName, kBlack, kWhite, 30, 25, 18);
      AddText(app, app.About.VersionText, kBlack, kWhite, 175, 30, 12);
      break;
    default:
      break;  // the banner keeps the look of the panel file
  }
}

}  // namespace kvor::gui
