// The long operations that can be running while the operator clicks on, and the one table of
// what may start beside each of them. The program's dispatch applies it to every click.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app.h"

namespace kvor::app {

enum class Activity : std::uint8_t {
  RunMode,
  VideoMode,
  Recording,
  XFlashTransfer,
  BaudChange,
  Search,  // the connection dialog looking for sensors on every port
};
inline constexpr int kActivityCount = 6;

// What an operator's click would start.
enum class Action : std::uint8_t {
  Run,
  Video,
  Send,
  Get,
  Teach,
  Reset,
  RecStart,
  XFlashWrite,
  XFlashRead,
  Connect,  // try to connect, accept or discard the connection settings
  ChangeBaud,
  CalibFile,  // read a calibration file into the table an X-FLASH write sends
};
inline constexpr int kActionCount = 12;

// True when `action` may start while `running` runs. Run and video mode and the recorder let the
// exchanges in that their loops make room for (send, get, reset; teach in run mode), and connect
// and baud-rate changes, which end the loop first. Nothing starts beside an X-FLASH transfer or a
// baud-rate change (not even a calibration file read into the table being written), and nothing
// starts a second loop or an X-FLASH transfer beside the recorder. Beside a search for sensors
// only the connection dialog's own buttons act (DISCARD stops it).
bool MayStartBeside(Activity running, Action action);

// The running activity that refuses `action`, if any.
std::optional<Activity> Refusing(const App& app, Action action);

// What the status line says when a click is refused because of `running`.
std::string_view RefusalText(Activity running);

// Marks an activity as running for as long as it lives.
class Running {
 public:
  Running(App& app, Activity activity);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  App& app_;
  std::uint8_t bit_;
  bool wasRunning_;
};

bool IsRunning(const App& app, Activity activity);

}  // namespace kvor::app
