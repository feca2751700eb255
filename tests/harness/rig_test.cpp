// The shared rig: a one-line identity is the layout it names, on the line and in the App alike,
// and the rig keeps its files in a program directory that goes with it.
#include "support/rig.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "program/lifecycle.h"

namespace kvor::test {
namespace {

TEST(Rig, ALayoutsIdentityConnectsAsThatLayoutAndAsIfIdentifiedAgrees) {
  struct Case {
    const char* name;
    sim::Identity identity;
    wire::Layout layout;
  };
  const Case cases[] = {
      {"A", LayoutA(), wire::Layout::A},           {"A at 310", LayoutA(310), wire::Layout::A},
      {"B", LayoutB(), wire::Layout::B},           {"C", LayoutC(), wire::Layout::C},
      {"C at 318", LayoutC(318), wire::Layout::C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.identity);
    EXPECT_EQ(rig.sensor.GetLayout(), static_cast<sim::Layout>(c.layout));
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.ui.StatusLine(), c.identity.firmwareText) << "the connect sequence completed";
    EXPECT_EQ(rig.app.Profile.layout, c.layout);
    EXPECT_EQ(rig.app.Profile.conversionLayout, c.layout);

    // Without a line: the same sub-version, model code and type as the connect gave.
    Rig bare(Start::Bare);
    bare.AsIfIdentified(c.layout, c.identity.subVersion);
    EXPECT_EQ(bare.app.Sensor.HardwareSubVersion, rig.app.Sensor.HardwareSubVersion);
    EXPECT_EQ(bare.app.Sensor.ModelCode, rig.app.Sensor.ModelCode);
    EXPECT_EQ(bare.app.Profile.type, rig.app.Profile.type);
  }
}

TEST(Rig, ASubVersionOutsideTheNamedLayoutIsReported) {
  EXPECT_NONFATAL_FAILURE(LayoutA(318), "layout B, not A");
  EXPECT_NONFATAL_FAILURE(LayoutB(317), "layout A, not B");
  EXPECT_NONFATAL_FAILURE(Rig(Start::Bare).AsIfIdentified(wire::Layout::A, 318), "not A");
}

TEST(Rig, KeepsItsFilesInAProgramDirectoryOfItsOwnAndRemovesIt) {
  std::filesystem::path dir;
  {
    Rig rig;
    Rig other;
    dir = rig.app.Files.ProgramDir;
    EXPECT_NE(dir, other.app.Files.ProgramDir);
    EXPECT_EQ(rig.app.Files.SettingsPath.parent_path(), dir);
    EXPECT_EQ(rig.app.Files.RecordPath.parent_path(), dir);
    program::CC_PANEL(rig.app, gui::Event::Close);  // writes the settings file
    EXPECT_TRUE(std::filesystem::exists(dir / program::kSettingsFileName));
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace kvor::test
