#include "app/activity.h"

#include <array>

namespace kvor::app {

namespace {

constexpr bool Y = true;
constexpr bool N = false;

// Rows: the activity running; columns: Run, Video, Send, Get, Teach, Reset, Rec start,
// X-FLASH write, X-FLASH read, Connect, Change baud, calibration file.
constexpr std::array<std::array<bool, kActionCount>, kActivityCount> kMayStart = {{
    /* run mode  */ {N, N, Y, Y, Y, Y, N, Y, Y, Y, Y, Y},
    /* video     */ {N, N, Y, Y, N, Y, N, Y, Y, Y, Y, Y},
    /* recording */ {N, N, Y, Y, N, Y, N, N, N, Y, Y, Y},
    /* X-FLASH   */ {N, N, N, N, N, N, N, N, N, N, N, N},
    /* baud rate */ {N, N, N, N, N, N, N, N, N, N, N, N},
    /* search    */ {N, N, N, N, N, N, N, N, N, Y, N, N},
}};

std::uint8_t BitOf(Activity activity) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(activity));
}

}  // namespace

bool MayStartBeside(Activity running, Action action) {
  return kMayStart[static_cast<std::size_t>(running)][static_cast<std::size_t>(action)];
}

std::optional<Activity> Refusing(const App& app, Action action) {
  for (int i = 0; i < kActivityCount; ++i) {
    const auto activity = static_cast<Activity>(i);
    if (IsRunning(app, activity) && !MayStartBeside(activity, action)) return activity;
  }
  return std::nullopt;
}

std::string_view RefusalText(Activity running) {
  switch (running) {
    case Activity::RunMode:
      return "Not possible while run mode is active!";
    case Activity::VideoMode:
      return "Not possible while video mode is active!";
    case Activity::Recording:
      return "Not possible while the data-recorder is running!";
    case Activity::XFlashTransfer:
      return "Not possible while X-FLASH data are transferred!";
    case Activity::BaudChange:
      return "Not possible while the baudrate is being changed!";
    case Activity::Search:
      return "Not possible while searching for sensors!";
  }
  return "Not possible now!";
}

Running::Running(App& app, Activity activity)
    : app_(app), bit_(BitOf(activity)), wasRunning_((app.Activities & bit_) != 0) {
  app_.Activities = static_cast<std::uint8_t>(app_.Activities | bit_);
}

Running::~Running() {
  if (!wasRunning_) app_.Activities = static_cast<std::uint8_t>(app_.Activities & ~bit_);
}

bool IsRunning(const App& app, Activity activity) {
  return (app.Activities & BitOf(activity)) != 0;
}

}  // namespace kvor::app
