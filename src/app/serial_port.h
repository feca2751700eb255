// The serial layer as the program needs it, addressed by port number. Production: QSerialPort
// (com232/qt); tests: an in-process simulated sensor. No operation throws.
#pragma once

#include <cstdint>
#include <functional>

namespace kvor::com232 {

inline constexpr int kReceiveCountEvent = 0x8000;  // notify when `notifyCount` bytes are waiting
inline constexpr int kNotifyCount = 36;

// Called from event processing only, never from another thread: (port, event mask).
using ReceiveHandler = std::function<void(int port, int eventMask)>;

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;

  // 8N1, no handshake, 4096-byte queues. 0 on success, else a negative code:
  // -1 system error, -2 invalid port number, -4 I/O error, -6 no such port, -7 cannot open,
  // -13 invalid parameter, -99 time-out.
  virtual int Open(int port, int baud) = 0;
  virtual void Close(int port) = 0;
  virtual bool IsOpen(int port) const = 0;
  virtual void SetTimeout(int port, double seconds) = 0;
  virtual void SetCtsMode(int port, bool on) = 0;
  virtual void FlushIn(int port) = 0;
  virtual void FlushOut(int port) = 0;
  // Bytes accepted for sending; a closed or lost port gives a negative value.
  virtual int Write(int port, const std::uint8_t* data, int count) = 0;
  virtual int BytesWaiting(int port) = 0;
  // Reads up to count bytes that are already waiting; returns how many.
  virtual int Read(int port, std::uint8_t* buffer, int count) = 0;
  // eventMask 0 (and an empty handler) removes the notification.
  virtual void InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                          ReceiveHandler handler) = 0;
};

}  // namespace kvor::com232
