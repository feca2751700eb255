// The window's size comes back at start from the keys written beside its position.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program/app_settings.h"
#include "support/rig.h"

namespace kvor::program {
namespace {

using gui::Panel;

struct SizeCase {
  const char* keys;  // the APPLICATION section's size keys as the file holds them
  int width;         // the window's size after start
  int height;
};

class WindowSize : public testing::TestWithParam<SizeCase> {
 protected:
  static constexpr int kFormWidth = 1000;  // the size the window has before the file is read
  static constexpr int kFormHeight = 668;

  WindowSize() {
    program_.ui.SetAvailableScreen(1600, 900);
    program_.ui.ResizePanel(Panel::Main, kFormWidth, kFormHeight);
  }

  test::TempDir dir_{"window_size"};
  test::Rig program_{test::Start::Bare};
};

TEST_P(WindowSize, ComesBackWithinTheScreenOrStaysAtTheFormsSize) {
  const SizeCase& c = GetParam();
  const auto file = dir_ / "MZ-Vediv.ini";
  std::ofstream(file, std::ios::binary)
      << "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 40\r\nPanel pos. y = 25\r\n"
      << c.keys;
  ReadSettingsFile(program_.app, file);
  const gui::Rect window = program_.ui.PanelBounds(Panel::Main);
  EXPECT_EQ(window.width, c.width);
  EXPECT_EQ(window.height, c.height);

  // What was restored is what the next close writes.
  ASSERT_TRUE(WriteSettingsFile(program_.app, file));
  ReadSettingsFile(program_.app, file);
  EXPECT_EQ(program_.ui.PanelBounds(Panel::Main).width, c.width);
  EXPECT_EQ(program_.ui.PanelBounds(Panel::Main).height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowSize,
    testing::Values(SizeCase{"Panel width = 1280\r\nPanel height = 800\r\n", 1280, 800},
                    SizeCase{"Panel width = 640\r\nPanel height = 480\r\n", 640, 480},
                    // Saved on a larger monitor: the window fits this screen instead.
                    SizeCase{"Panel width = 2560\r\nPanel height = 1400\r\n", 1600, 900},
                    SizeCase{"Panel width = 1280\r\nPanel height = 1400\r\n", 1280, 900},
                    // Missing, half, unreadable, zero, negative or absurd: the form's size.
                    SizeCase{"", 1000, 668}, SizeCase{"Panel width = 1280\r\n", 1000, 668},
                    SizeCase{"Panel width = wide\r\nPanel height = 800\r\n", 1000, 668},
                    SizeCase{"Panel width = 1280.5\r\nPanel height = 800\r\n", 1000, 668},
                    SizeCase{"Panel width = 0\r\nPanel height = 0\r\n", 1000, 668},
                    SizeCase{"Panel width = -1280\r\nPanel height = 800\r\n", 1000, 668},
                    SizeCase{"Panel width = 1280\r\nPanel height = 2147483647\r\n", 1000, 668},
                    SizeCase{"Panel width = 99999999999\r\nPanel height = 800\r\n", 1000, 668}));

}  // namespace
}  // namespace kvor::program
