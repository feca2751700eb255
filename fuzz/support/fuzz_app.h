// What the fuzz targets run the program on: the tests' FakeUi, one serial port whose bytes come
// from the fuzz input, and an event pump on a virtual clock. No Qt and no real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/event_pump.h"
#include "app/serial_port.h"
#include "support/fake_ui.h"

namespace kvor::fuzz {

// Reads the fuzz input front to back. Past its end every byte reads as 0 and byte runs are short.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Two bytes, most significant first.
  std::uint16_t Word() { return static_cast<std::uint16_t>((Byte() << 8) | Byte()); }
  std::span<const std::uint8_t> Bytes(std::size_t count);
  bool Empty() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The far end of a StreamPorts line: what arrives in each pass of event processing, and where
// the program's writes go.
class Line {
 public:
  virtual ~Line() = default;
  // Appends the bytes arriving in the pass at `now` (none is fine) to `bytes`; `baud` is the
  // port's rate, 0 while it is closed.
  virtual void Arrive(double now, int baud, std::vector<std::uint8_t>& bytes) = 0;
  virtual void Sent(const std::uint8_t* data, int count, double now, int baud) = 0;
  // Nothing will ever arrive again.
  virtual bool Quiet() const = 0;
};

// A line whose bytes are read from the input as chunks: a length byte and that many bytes, one
// chunk per pass (0 is a pass in which nothing arrives). Writes go nowhere.
class InputLine : public Line {
 public:
  explicit InputLine(InputReader& input) : input_(input) {}
  void Arrive(double now, int baud, std::vector<std::uint8_t>& bytes) override;
  void Sent(const std::uint8_t*, int, double, int) override {}
  bool Quiet() const override { return input_.Empty(); }

 private:
  InputReader& input_;
};

// One serial port (any number) on a Line. Bytes arrive only in passes of event processing, into
// a 4096-byte input queue that loses what does not fit, as a real port whose queue is full. The
// receive notification is raised when bytes have arrived and enough of them wait, as the Qt
// adapter does on readyRead. Writes are always taken whole.
class StreamPorts : public com232::SerialPorts {
 public:
  explicit StreamPorts(Line& line) : line_(line) {}

  // One pass at `now`: what the line delivers arrives, then the notification when it is due.
  void Deliver(double now);
  void SetClock(const double* now) { now_ = now; }

  int Open(int port, int baud) override;
  void Close(int port) override;
  bool IsOpen(int port) const override;
  bool IsLost(int port) const override;
  void SetTimeout(int port, double seconds) override;
  void SetCtsMode(int port, bool on) override;
  void FlushIn(int port) override;
  void FlushOut(int port) override;
  int Write(int port, const std::uint8_t* data, int count) override;
  int BytesWaiting(int port) override;
  int Read(int port, std::uint8_t* buffer, int count) override;
  void InstallReceiveNotification(int port, int eventMask, int notifyCount,
                                  com232::ReceiveHandler handler) override;
  // The input never pulls the adapter: nobody is ever told of a lost port.
  void SetLostHandler(com232::LostHandler) override {}
  // One line whatever the number leads to; it never fails to open, so there is no reason to give.
  void RouteToNetwork(int, const std::string&, int) override {}
  std::string FailureReason(int) const override { return {}; }
  // One line whatever the number names, and nothing to list.
  void NameDevice(int, const std::string&) override {}
  std::vector<com232::PortInfo> ListPorts() const override { return {}; }

 private:
  Line& line_;
  const double* now_ = nullptr;
  bool open_ = false;
  int port_ = 0;
  int baud_ = 0;
  std::vector<std::uint8_t> queue_;
  std::vector<std::uint8_t> arrived_;
  int eventMask_ = 0;
  int notifyCount_ = 0;
  com232::ReceiveHandler handler_;
};

// Each pass of event processing moves the clock on by a fixed step and lets the next chunk
// arrive; a 1.5 s time-out is 150 passes.
class FuzzPump : public app::EventPump {
 public:
  static constexpr double kStep = 0.01;

  explicit FuzzPump(StreamPorts& ports) : ports_(ports) { ports_.SetClock(&now_); }

  void ProcessSystemEvents() override;
  // What is due now arrives; the clock stays.
  void ProcessPendingEvents() override { ports_.Deliver(now_); }
  double Timer() override { return now_; }
  void Delay(double seconds) override { now_ += seconds; }
  // The inputs drive the line only; no panel stays open long enough to tick.
  void StartTimer(int, double, std::function<void()>) override {}
  void StopTimer(int) override {}

 private:
  StreamPorts& ports_;
  double now_ = 0.0;
};

// A program on `line` with nothing on disk: its ProgramDir is an empty folder of this process.
struct FuzzApp {
  explicit FuzzApp(Line& line);

  Line& line;
  test::FakeUi ui;
  StreamPorts ports{line};
  FuzzPump pump{ports};
  app::App app{ui, ports, pump};
};

// A program whose line stays silent, for the file readers.
struct QuietApp {
  InputReader nothing{nullptr, 0};
  InputLine line{nothing};
  FuzzApp f{line};
};

// A folder of this process for the files a target writes, created on first use and removed when
// the process ends. On a memory file system where the machine has one.
const std::filesystem::path& ScratchDir();

// The bytes as the whole content of `file` (replaced).
void PutFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& file);

// A broken rule of the program: says which, then aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) Fail(what);
}

}  // namespace kvor::fuzz
