#include "gui/branding.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/rig.h"

namespace kvor::gui {
namespace {

class Branding : public test::LinkFixture {
 protected:
  // The texts the last ApplyBranding added (start-up already added its own).
  std::vector<BannerText> Added(app::Brand selector) {
    const std::size_t before = ui.BannerTexts().size();
    ApplyBranding(app, selector);
    return {ui.BannerTexts().begin() + static_cast<long>(before), ui.BannerTexts().end()};
  }
  void PutLogo(const char* name) { std::ofstream(app.Files.ProgramDir / name) << "BM"; }
};

TEST_F(Branding, TarnwellShowsItsLogoAndFiveTextsCompanyLineTopLeft) {
  PutLogo("logo_tw.bmp");
  const auto texts = Added(kBrandingTarnwell);
  EXPECT_EQ(ui.State(Ctl::MainBanner).backColor, 0x0080FFu);
  EXPECT_EQ(ui.Bounds(Ctl::MainLogo).left, 300);
  EXPECT_EQ(ui.Bounds(Ctl::MainLogo).top, 10);
  EXPECT_EQ(ui.State(Ctl::MainLogo).picture, app.Files.ProgramDir / "logo_tw.bmp");
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, "Tarnwell GmbH");
  EXPECT_EQ(texts[0].left, 15);
  EXPECT_EQ(texts[0].top, 10);
  EXPECT_EQ(texts[3].text, "K-VOR-MZ-Vediv");
  EXPECT_EQ(texts[3].pointSize, 18);
  EXPECT_EQ(texts[4].text, "Version 3.18");
  for (const auto& t : texts) {
    EXPECT_EQ(t.color, 0x0080FFu);
    EXPECT_EQ(t.background, kWhite);
    EXPECT_EQ(t.secondText, "Build: 20/Feb/2014");
  }
}

TEST_F(Branding, PlainHidesTheLogoAndShowsNameAndVersionOnly) {
  const auto texts = Added(kBrandingPlain);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainLogo));

  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "K-VOR-MZ-Vediv");
  EXPECT_EQ(texts[1].text, "Version 3.18");
  EXPECT_EQ(texts[0].background, kGrey);
}

TEST_F(Branding, VelkUsesItsOwnLogoPlaceAndBlackTexts) {
  PutLogo("logo_velk.bmp");
  const auto texts = Added(kBrandingVelk);
  EXPECT_EQ(ui.Bounds(Ctl::MainLogo).left, 700);
  EXPECT_EQ(ui.State(Ctl::MainLogo).picture, app.Files.ProgramDir / "logo_velk.bmp");

  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, "velk electronic gmbh");
  EXPECT_EQ(texts[0].left, 585);
  for (const auto& t : texts) EXPECT_EQ(t.color, kBlack);
}

TEST_F(Branding, AMissingLogoLeavesThePictureEmpty) {
  EXPECT_EQ(Added(kBrandingTarnwell).size(), 5u);
  EXPECT_TRUE(ui.State(Ctl::MainLogo).picture.empty());
}

TEST_F(Branding, AnUnknownSelectorDrawsNothing) {
  EXPECT_TRUE(Added(static_cast<app::Brand>(7)).empty());
}

}  // namespace
}  // namespace kvor::gui
