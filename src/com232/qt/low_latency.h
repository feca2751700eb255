// Low latency on USB-serial adapters. Left at its default, such an adapter's driver holds received
// bytes for its latency timer (up to 16 ms) before handing them on; a 36-byte reply then costs
// more than twice its line time. After opening, the port asks the driver for low latency and gives
// the previous setting back on close. A device without these flags (a pseudo-terminal, a port
// elsewhere than on Linux) is left as it is, silently.
#pragma once

namespace kvor::com232 {

// The driver's serial flags of an open terminal (TIOCGSERIAL/TIOCSSERIAL on Linux).
class SerialFlags {
 public:
  virtual ~SerialFlags() = default;
  // False when the device has no such flags.
  virtual bool Get(int fd, int& flags) = 0;
  // Writes the flags, every other setting of the device as it is. False when refused.
  virtual bool Set(int fd, int flags) = 0;
};

// The ioctls; on other systems every device has no flags.
SerialFlags& SystemSerialFlags();

inline constexpr int kLowLatencyFlag = 1 << 13;  // ASYNC_LOW_LATENCY

// What asking changed, so that closing can give it back.
struct LatencyRequest {
  bool changed = false;  // low latency was off and is on now
};

LatencyRequest AskLowLatency(int fd, SerialFlags& flags);
// Turns low latency off again when AskLowLatency turned it on; other flags stay as they are now.
void RestoreLatency(int fd, const LatencyRequest& request, SerialFlags& flags);

}  // namespace kvor::com232
