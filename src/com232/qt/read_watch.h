// When to look at a serial terminal's input on Linux, so that a reply wakes the program once or
// twice rather than once for every byte. Bytes cannot come in faster than the line carries them:
// while the bytes the receive notification waits for are still on their way at the line's rate
// (and, after a request, while the request itself is still going out), nothing watches the
// terminal and a timer wakes the program just before they can be in. Then the terminal is watched
// with its minimum count (VMIN) set to the bytes still missing, so that the system reports it
// readable only once they are all there. A line with nothing on its way is watched for its first
// byte, and the rest of what follows it is slept through again.
//
// The watch only says when to look; what is due is decided by the port layer, which looks at the
// count itself each time (a wake-up too early costs a look, never a byte). A hang-up makes the
// terminal readable whatever its minimum count, so a device that goes away is seen at the next
// look.
#pragma once

#ifndef _WIN32

#include <QObject>

#include <cstdint>
#include <functional>

class QSocketNotifier;

namespace kvor::com232 {

class ReadWatch : public QObject {
 public:
  // `fd`: the open terminal; `look`: called from event processing when it is time to look.
  ReadWatch(int fd, std::function<void()> look, QObject* parent = nullptr);
  ~ReadWatch() override;
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  // A character's time on the line (10 bits at the port's baud rate).
  void SetCharacterTime(double seconds) { character_ = seconds; }
  // `bytes` were handed to the driver just now: they go out at the line's rate, and an answer to
  // them comes in only after them.
  void Written(int bytes);
  // Looks again once the driver's queue can hold `total` bytes (at least 1).
  void Want(int total);
  // Watches nothing, and gives the terminal its minimum count of 0 back: the port layer's own
  // device object reads (no notification installed).
  void Off();
  // Bytes in the driver's queue; -1 when the terminal cannot say (it went away).
  int DriverWaiting() const;
  // The terminal has been hung up or failed: it will give no more bytes.
  bool HungUp() const;
  // Calls the look once this turn of the event loop is over (a plan made before then replaces
  // it).
  void Soon();
  // False when the system gave no epoll set or timer: the port layer watches as it always has.
  bool Usable() const { return usable_; }

 private:
  enum class Stage : std::uint8_t { Off, Sleep, FirstByte, Tail };
  double Now() const;
  void Sleep(double until);
  void WatchFor(int total, Stage stage);
  void WatchTerminal(bool on);
  // Sets the timer to `at` (monotonic seconds); 0 stops it.
  void SetTimer(double at);
  void OnActivated();
  void OnTimer();
  void OnReadable();
  // Sets the terminal's minimum count; false when it cannot be set there.
  bool SetMinimum(int count);

  int fd_;
  int epollFd_ = -1;
  int timerFd_ = -1;
  bool usable_ = false;
  bool terminalWatched_ = false;
  bool soon_ = false;  // the timer stands for Soon, not for a sleep
  std::function<void()> look_;
  QSocketNotifier* notifier_ = nullptr;
  double character_ = 10.0 / 9600.0;
  double writtenUntil_ = 0.0;  // when the last request is out on the line
  bool answerComing_ = false;  // a request went out since the last plan
  Stage stage_ = Stage::Off;
  int sleptWith_ = 0;         // the driver's count when the sleep began
  int threshold_ = 0;         // the count the terminal is watched for
  int wanted_ = 0;            // the count of the plan in force
  int minimum_ = -1;          // the terminal's VMIN as last set
  bool minimumWorks_ = true;  // the terminal honours VMIN in its readiness
  int ignoredMinimum_ = 0;    // wake-ups in a row that found fewer bytes than VMIN
  bool woken_ = false;        // the plan follows a wake-up by the watch
};

}  // namespace kvor::com232

#endif
