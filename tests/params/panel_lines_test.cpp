// The graphs' lines as the panel binding draws them: showing a set or reading the panels into
// one draws every line from that set, by the bound rule of its layout.
#include <gtest/gtest.h>

#include <cstdint>

#include "params/panel_binding.h"
#include "support/rig.h"

namespace kvor::params {
namespace {

using enum wire::Field;
using gui::Ctl;

// gtest builds a new fixture for each test, so sets, profile and lines changed in one test do not
// reach the next.
class PanelLines : public test::LinkFixture {
 protected:
  PanelLines() : LinkFixture(test::Start::Bare) {}
};

// teach, high and low go into set B in micrometres; upper and lower are the bounds the lines must
// then show. The first case adds 5000 to 2000000 and is cut back to 2000000, the second takes 500
// from 100 and stops at 0, the third reaches neither limit.
struct UmBoundsCase {
  std::int32_t teach, high, low;
  std::int32_t upper, lower;
};

TEST_F(PanelLines, LayoutBBoundsAreLimitedTo2000000AboveAndZeroBelow) {
  AsIfIdentified(wire::Layout::B);
  const UmBoundsCase cases[] = {
      {2000000, 5000, 0, 2000000, 2000000},
      {100, 0, 500, 100, 0},
      {10000, 2000, 3000, 12000, 7000},
  };
  for (const UmBoundsCase& c : cases) {
    SCOPED_TRACE(c.teach);
    app.Params.B.Set(UmTeach, c.teach);
    app.Params.B.Set(UmToleranceHigh, c.high);
    app.Params.B.Set(UmToleranceLow, c.low);
    ShowParameterSetB(app);
    // The lines are read at different places, last, first and inside, because one value has to
    // fill the whole length of a line.
    EXPECT_EQ(app.Live.Lines.UpperBoundLine.back(), c.upper);
    EXPECT_EQ(app.Live.Lines.LowerBoundLine.front(), c.lower);
    EXPECT_EQ(app.Live.Lines.TeachLine[100], c.teach);
  }
}

TEST_F(PanelLines, ReadingTheLayoutAPanelsRefreshesTheThresholdAndBoundLines) {
  app.Profile.videoMax = 1024;
  // The video threshold is a percentage of videoMax, so 25 of 1024 gives 256, while the trigger
  // threshold is drawn as entered.
  ui.SetInt(Ctl::Para2VideoThreshold, 25);
  ui.SetInt(Ctl::Para2TriggerThreshold, 300);
  ui.SetInt(Ctl::Para2TeachPx, 30);
  ui.SetInt(Ctl::Para1UpperTolPx, 4090);
  ui.SetInt(Ctl::Para1LowerTolPx, 100);
  ReadParameterPanelsA(app);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 256);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[255], 300);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[7], 0);     // 30 - 100 becomes 0
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[7], 4096);  // 30 + 4090 becomes PixelCount
}

// What the panels read is bounded as a shown set is: the lines of one set do not depend on
// whether it came from the panels or went to them.
TEST_F(PanelLines, ReadingTheLayoutBPanelsBoundsTheLinesAsShowingTheSetDoes) {
  AsIfIdentified(wire::Layout::B);
  // Millimetres become micrometres, so 1999.0 gives 1999000. Adding 5000 passes the limit and
  // becomes 2000000; subtracting 2000000 would be negative and becomes 0.
  ui.SetReal(Ctl::Para2TeachMm, 1999.0);
  ui.SetReal(Ctl::Para1UpperTolMm, 5.0);
  ui.SetReal(Ctl::Para1LowerTolMm, 2000.0);
  ui.SetInt(Ctl::Para2TriggerThreshold, 40);
  ui.SetInt(Ctl::Para2VideoThreshold, 25);
  ReadParameterPanelsB(app);
  EXPECT_EQ(app.Live.Lines.TeachLine[0], 1999000);
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[0], 2000000);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[0], 0);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 40);
  // This has to be a copy: ShowParameterSetB redraws app.Live.Lines, and a reference would compare
  // the lines with themselves.
  const wire::ThresholdLines read = app.Live.Lines;
  ShowParameterSetB(app);
  EXPECT_EQ(app.Live.Lines, read);
}

TEST_F(PanelLines, ReadingTheLayoutCPanelsDrawsAllLinesFromTheCSet) {
  AsIfIdentified(wire::Layout::C, 316);
  app.Profile.pixelCount = 512;
  app.Profile.videoMax = 256;
  app.Params.C.Set(TriggerThreshold, 99);  // no control carries it in layout C
  ui.SetInt(Ctl::Para2VideoThreshold, 50);
  // 500 + 20 passes the 512 pixels and is cut to 512, 500 - 30 gives 470, and 50 percent of 256
  // gives 128.
  ui.SetInt(Ctl::Para2TeachPx, 500);
  ui.SetInt(Ctl::Para1UpperTolPx, 20);
  ui.SetInt(Ctl::Para1LowerTolPx, 30);
  ReadParameterPanelsC(app);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 128);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[0], 99);
  EXPECT_EQ(app.Live.Lines.TeachLine[0], 500);
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[0], 512);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[0], 470);
}

TEST_F(PanelLines, ShowingLayoutAFillsAllFiveLines) {
  app.Profile.videoMax = 1024;
  wire::ParameterSet& set = app.Params.A;
  // 4000 + 200 is cut to 4096, 4000 - 50 stays 3950, and 50 percent of 1024 gives 512.
  set.Set(TeachValue, 4000);
  set.Set(UpperTolerance, 200);
  set.Set(LowerTolerance, 50);
  set.Set(TriggerThreshold, 333);
  set.Set(VideoThreshold, 50);
  ShowParameterSetA(app);
  EXPECT_EQ(app.Live.Lines.TeachLine[3], 4000);
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[3], 4096);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[3], 3950);
  EXPECT_EQ(app.Live.Lines.TriggerThresholdLine[3], 333);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[3], 512);
}

TEST_F(PanelLines, ShowingLayoutCDrawsAllLinesFromTheCSet) {
  AsIfIdentified(wire::Layout::C, 316);
  app.Params.C.Set(VideoThreshold, 40);
  app.Params.C.Set(TeachValue, 300);
  app.Params.C.Set(TriggerThreshold, 77);
  ShowParameterSetC(app);
  // All lines are compared with what LinesOf makes of set C; the literal values after it would
  // still show an error that both sides share.
  EXPECT_EQ(app.Live.Lines, wire::LinesOf(wire::LineSourceOf(app.Params.C), app.Profile.pixelCount,
                                          app.Profile.videoMax));
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 102);  // 255 x 40 / 100
  EXPECT_EQ(app.Live.Lines.TeachLine[0], 300);
}

}  // namespace
}  // namespace kvor::params
