// PLATFORM FILE: Linux only (termios, timerfd); elsewhere the port objects watch their devices.
#include "com232/qt/read_watch.h"

#ifndef _WIN32

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvor::com232 {

namespace {

// The timer wakes the program this many characters before the bytes can all be in: a wake-up
// comes a little late, and the last bytes are then waited for with the terminal's minimum count,
// which reports them the moment they are there.
constexpr double kEarlyCharacters = 2.0;
// A sleep shorter than this is not worth its timer: the terminal is watched at once.
constexpr double kLeastSleepCharacters = 2.0;
// VMIN is one byte wide.
constexpr int kMostMinimum = 255;
// Where the terminal does not honour its minimum count in its readiness, the line is looked at
// at its rate instead, and a quiet line no more often than this.
constexpr double kQuietLookSeconds = 0.005;
// Wake-ups that found fewer bytes than the minimum count before the count is taken as ignored.
constexpr int kIgnoredMinimumWakeUps = 3;

}  // namespace

// The terminal and the timer are watched through one epoll set, which the event loop watches
// with a notifier that stays on: switching a notifier on and off costs the event loop an
// allocation each time, switching a descriptor in the set costs none. A terminal switched off in
// the set wakes nobody, not even inside the system, while bytes come in.
ReadWatch::ReadWatch(int fd, std::function<void()> look, QObject* parent)
    : QObject(parent), fd_(fd), look_(std::move(look)) {
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_event timer{};
  timer.events = EPOLLIN;
  timer.data.fd = timerFd_;
  epoll_event terminal{};
  terminal.data.fd = fd_;
  usable_ = epollFd_ >= 0 && timerFd_ >= 0 &&
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &timer) == 0 &&
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd_, &terminal) == 0;
  if (!usable_) return;
  notifier_ = new QSocketNotifier(epollFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnActivated(); });
}

ReadWatch::~ReadWatch() {
  // The notifier goes first: a descriptor is never watched after it is closed.
  delete notifier_;
  if (epollFd_ >= 0) close(epollFd_);
  if (timerFd_ >= 0) close(timerFd_);
}

void ReadWatch::WatchTerminal(bool on) {
  if (on == terminalWatched_ || !usable_) return;
  epoll_event terminal{};
  terminal.events = on ? static_cast<std::uint32_t>(EPOLLIN) : 0U;
  terminal.data.fd = fd_;
  if (epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd_, &terminal) == 0) terminalWatched_ = on;
}

void ReadWatch::SetTimer(double at) {
  itimerspec when{};
  if (at > 0.0) {
    const double whole = std::floor(at);
    when.it_value.tv_sec = static_cast<time_t>(whole);
    when.it_value.tv_nsec = std::max(1L, static_cast<long>((at - whole) * 1e9));
  }
  timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void ReadWatch::Soon() {
  // Asleep, the program is woken by the sleep's own timer, and nothing can be due before it. A
  // sleep whose timer has been (the look it called is running) is over: the look is asked again.
  if (!usable_ || (stage_ == Stage::Sleep && !woken_)) return;
  if (soon_) return;  // the timer is set for now already and has not been read
  soon_ = true;
  SetTimer(Now());
}

void ReadWatch::OnActivated() {
  epoll_event ready[2];
  const int n = epoll_wait(epollFd_, ready, 2, 0);
  bool timer = false;
  bool terminal = false;
  for (int i = 0; i < n; ++i) {
    if (ready[i].data.fd == timerFd_) timer = true;
    if (ready[i].data.fd == fd_) terminal = true;
  }
  if (timer) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t got = read(timerFd_, &expirations, sizeof expirations);
  }
  if (terminal) {
    OnReadable();
  } else if (timer) {
    OnTimer();
  }
}

double ReadWatch::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void ReadWatch::Written(int bytes) {
  if (bytes <= 0) return;
  writtenUntil_ = std::max(Now(), writtenUntil_) + bytes * character_;
  answerComing_ = true;
}

int ReadWatch::DriverWaiting() const {
  int n = 0;
  return ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
}

bool ReadWatch::HungUp() const {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ReadWatch::Want(int total) {
  total = std::max(total, 1);
  // Asked again with nothing new (no wake-up, no request, the same count): the plan stands.
  if (!woken_ && !answerComing_ && total == wanted_ && stage_ != Stage::Off) return;
  wanted_ = total;
  const int waiting = std::max(DriverWaiting(), 0);
  // Counted against the queue as it is now: bytes that came since the caller looked are in.
  const int need = std::max(total - waiting, 0);
  const double now = Now();
  const bool woken = woken_;
  woken_ = false;
  const Stage from = stage_;
  // Bytes are on their way: the answer to a request just written, or what follows bytes that
  // have begun to come in.
  const bool coming = answerComing_ || (woken && from == Stage::FirstByte) ||
                      (woken && from == Stage::Sleep && waiting > sleptWith_);
  answerComing_ = false;
  const bool canWatch = minimumWorks_ && total <= kMostMinimum;
  if (coming || !canWatch) {
    // `need` bytes take their characters' time at the least, after the request has gone out.
    const double earliest = std::max(now, writtenUntil_) + need * character_;
    const double wake = earliest - kEarlyCharacters * character_;
    if (!canWatch) {
      Sleep(std::max(coming ? wake : now + kQuietLookSeconds, now + character_));
    } else if (wake - now >= kLeastSleepCharacters * character_) {
      sleptWith_ = waiting;
      Sleep(wake);
    } else {
      WatchFor(total, Stage::Tail);
    }
    return;
  }
  // Nothing is known to be on its way (or a sleep saw nothing come): the first byte that comes.
  if (need == 0) {
    WatchFor(total, Stage::Tail);
  } else {
    WatchFor(waiting + 1, Stage::FirstByte);
  }
}

void ReadWatch::Off() {
  stage_ = Stage::Off;
  soon_ = false;
  WatchTerminal(false);
  SetTimer(0.0);
  // The port object's own reading expects the terminal readable with its first byte.
  SetMinimum(0);
}

void ReadWatch::Sleep(double until) {
  soon_ = false;
  WatchTerminal(false);
  SetTimer(std::max(until, 1e-9));
  stage_ = Stage::Sleep;
}

void ReadWatch::WatchFor(int total, Stage stage) {
  if (stage_ == Stage::Sleep || soon_) SetTimer(0.0);
  soon_ = false;
  if (!SetMinimum(std::clamp(total, 1, kMostMinimum))) minimumWorks_ = false;
  threshold_ = total;
  stage_ = stage;
  WatchTerminal(true);
}

bool ReadWatch::SetMinimum(int count) {
  if (count == minimum_) return true;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  t.c_cc[VMIN] = static_cast<cc_t>(count);
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  minimum_ = count;
  return true;
}

void ReadWatch::OnTimer() {
  // A look asked for by Soon is not a wake-up of the plan: a plan that stands stays.
  if (soon_) {
    soon_ = false;
  } else {
    woken_ = true;
  }
  look_();
}

void ReadWatch::OnReadable() {
  // Readable with fewer bytes than the minimum count and no hang-up: something (another program,
  // the port object) set the count back, or the terminal does not honour it. It is set again;
  // should that keep happening, the line is looked at at its rate instead.
  if (stage_ != Stage::Off && DriverWaiting() < std::min(threshold_, kMostMinimum) && !HungUp()) {
    minimum_ = -1;
    if (++ignoredMinimum_ >= kIgnoredMinimumWakeUps) minimumWorks_ = false;
  } else {
    ignoredMinimum_ = 0;
  }
  WatchTerminal(false);
  soon_ = false;
  woken_ = true;
  look_();
}

}  // namespace kvor::com232

#endif
