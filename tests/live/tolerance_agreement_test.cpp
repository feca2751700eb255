// What run mode shows of the tolerance band against the simulated sensor: the red or green value
// and the output lights come from the same band, and the tolerance displays name that band.
#include <gtest/gtest.h>

#include <optional>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "program/identification.h"
#include "support/rig.h"

namespace kvor::live {
namespace {

using gui::Ctl;

struct Case {
  const char* what;
  sim::Identity id;
  std::optional<std::uint16_t> hardwareMode;  // none: as from the factory (mode 1)
  std::optional<int> potentiometer;           // none: as from the factory
  double pixel;                               // where the object stands
  bool out0, out1;
  double toleranceMm;  // both tolerance displays
};

// Stores the hardware mode where the sensor's layout keeps it (A: para0 word 13, B: para1 word 6).
void StoreHardwareMode(sim::SensorModel& sensor, std::uint16_t mode) {
  for (auto* memory : {&sensor.Ram(), &sensor.Eeprom()}) {
    if (sensor.GetLayout() == sim::Layout::A) (*memory)[0][13] = mode;
    if (sensor.GetLayout() == sim::Layout::B) (*memory)[1][6] = mode;
  }
}

TEST(ToleranceAgreement, ColourOutputsAndToleranceDisplaysShowTheSensorsOneBand) {
  // Factory records: A teach 512 +-100 pixels at 1 um a pixel; B teach 35 mm +-937 um over the
  // range 20..50 mm; C teach 256 +-100 pixels. 40 steps of the potentiometer are 20 pixels of
  // 1024, 128 steps are 1875 um of 30 mm. Pixel 545 of B is at 35967 um, 580 at 36992 um.
  const Case cases[] = {
      {"A as from the factory, inside", test::LayoutA(), {}, {}, 600, false, false, 0.1},
      {"A as from the factory, above", test::LayoutA(), {}, {}, 620, true, false, 0.1},
      {"A mode 0: stored band", test::LayoutA(), 0, 40, 560, false, false, 0.1},
      {"A mode 2: stored band, below", test::LayoutA(), 2, 40, 400, false, true, 0.1},
      {"A mode 1: potentiometer", test::LayoutA(), 1, 40, 560, true, false, 0.02},
      {"A mode 3: potentiometer", test::LayoutA(), 3, 40, 480, false, true, 0.02},
      {"A potentiometer wider than stored", test::LayoutA(), 1, 400, 700, false, false, 0.2},
      {"B as from the factory, above", test::LayoutB(), {}, {}, 545, true, false, 0.937},
      {"B mode 0: stored band", test::LayoutB(), 0, 128, 545, true, false, 0.937},
      {"B mode 1: potentiometer, inside", test::LayoutB(), 1, 128, 545, false, false, 1.875},
      {"B mode 1: potentiometer, above", test::LayoutB(), 1, 128, 580, true, false, 1.875},
      {"C ignores the potentiometer", test::LayoutC(), {}, 40, 340, false, false, 0.1},
      {"C, above its stored band", test::LayoutC(), {}, 40, 380, true, false, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig rig(c.id);
    if (c.hardwareMode) StoreHardwareMode(rig.sensor, *c.hardwareMode);
    if (c.potentiometer) rig.sensor.SetPotentiometer(*c.potentiometer);
    rig.sensor.SetEdgeMotion({c.pixel, 0.0, 8.0});
    gui::InitRingItems(rig.ui);
    ASSERT_TRUE(rig.Connect());
    ASSERT_FALSE(rig.ui.IsDimmed(Ctl::MainRun)) << rig.ui.StatusLine();

    rig.pump.At(rig.pump.Timer() + 0.5, [&rig] { rig.ui.Click(Ctl::MainStop); });
    rig.ui.Click(Ctl::MainRun);

    const bool red = rig.ui.State(Ctl::MainMeasuredMm).textColor == gui::kRed;
    const bool out0 = rig.ui.GetInt(Ctl::MainOut0) != 0;
    const bool out1 = rig.ui.GetInt(Ctl::MainOut1) != 0;
    EXPECT_EQ(out0, c.out0);
    EXPECT_EQ(out1, c.out1);
    EXPECT_EQ(red, out0 || out1) << "the value's colour and the outputs disagree";
    EXPECT_NEAR(rig.ui.GetReal(Ctl::MainUpperTolMm), c.toleranceMm, 1e-9);
    EXPECT_NEAR(rig.ui.GetReal(Ctl::MainLowerTolMm), c.toleranceMm, 1e-9);
    // The parameter panel shows the stored tolerances. Where a turned potentiometer overrides
    // them it dims them; otherwise, from the factory too, they are what run mode shows.
    if (c.hardwareMode == 1 || c.hardwareMode == 3) {
      EXPECT_TRUE(rig.ui.IsDimmed(Ctl::Para1UpperTolMm));
    } else {
      EXPECT_NEAR(rig.ui.GetReal(Ctl::Para1UpperTolMm), c.toleranceMm, 1e-9);
      EXPECT_NEAR(rig.ui.GetReal(Ctl::Para1LowerTolMm), c.toleranceMm, 1e-9);
    }
  }
}

}  // namespace
}  // namespace kvor::live
