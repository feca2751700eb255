#include "com232/qt/low_latency.h"

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace kvor::com232 {

namespace {

#if defined(__linux__)
static_assert(kLowLatencyFlag == ASYNC_LOW_LATENCY);

class LinuxSerialFlags : public SerialFlags {
 public:
  bool Get(int fd, int& flags) override {
    serial_struct s{};
    if (fd < 0 || ioctl(fd, TIOCGSERIAL, &s) != 0) return false;
    flags = s.flags;
    return true;
  }
  bool Set(int fd, int flags) override {
    // The request carries the whole structure: read it again so that only the flags change.
    serial_struct s{};
    if (fd < 0 || ioctl(fd, TIOCGSERIAL, &s) != 0) return false;
    s.flags = flags;
    return ioctl(fd, TIOCSSERIAL, &s) == 0;
  }
};
using SystemFlags = LinuxSerialFlags;
#else
class NoSerialFlags : public SerialFlags {
 public:
  bool Get(int, int&) override { return false; }
  bool Set(int, int) override { return false; }
};
using SystemFlags = NoSerialFlags;
#endif

}  // namespace

SerialFlags& SystemSerialFlags() {
  static SystemFlags flags;
  return flags;
}

LatencyRequest AskLowLatency(int fd, SerialFlags& flags) {
  int current = 0;
  if (!flags.Get(fd, current) || (current & kLowLatencyFlag) != 0) return {};
  return {.changed = flags.Set(fd, current | kLowLatencyFlag)};
}

void RestoreLatency(int fd, const LatencyRequest& request, SerialFlags& flags) {
  int current = 0;
  if (!request.changed || !flags.Get(fd, current)) return;
  if ((current & kLowLatencyFlag) != 0) flags.Set(fd, current & ~kLowLatencyFlag);
}

}  // namespace kvor::com232
