#include "support/fuzz_app.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace kvor::fuzz {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kQueueBytes = 4096;
}

std::span<const std::uint8_t> InputReader::Bytes(std::size_t count) {
  const std::size_t n = std::min(count, size_ - std::min(pos_, size_));
  const std::span<const std::uint8_t> run(data_ + pos_, n);
  pos_ += n;
  return run;
}

void InputLine::Arrive(double, int, std::vector<std::uint8_t>& bytes) {
  const std::span<const std::uint8_t> chunk = input_.Bytes(input_.Byte());
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
}

void StreamPorts::Deliver(double now) {
  arrived_.clear();
  line_.Arrive(now, open_ ? baud_ : 0, arrived_);
  if (!open_ || arrived_.empty()) return;  // nobody listens on a closed port
  const std::size_t room = kQueueBytes - std::min(kQueueBytes, queue_.size());
  queue_.insert(queue_.end(), arrived_.begin(),
                arrived_.begin() + static_cast<long>(std::min(room, arrived_.size())));
  if (handler_ && (eventMask_ & com232::kReceiveCountEvent) != 0 &&
      static_cast<int>(queue_.size()) >= notifyCount_) {
    auto handler = handler_;  // the handler may reinstall or remove itself
    handler(port_, com232::kReceiveCountEvent);
  }
}

int StreamPorts::Open(int port, int baud) {
  if (port < 1 || port > 255) return com232::kPortInvalidNumber;
  open_ = true;
  port_ = port;
  baud_ = baud;
  queue_.clear();
  eventMask_ = 0;
  handler_ = nullptr;
  return com232::kPortOk;
}

void StreamPorts::Close(int) {
  open_ = false;
  queue_.clear();
  eventMask_ = 0;
  handler_ = nullptr;
}

bool StreamPorts::IsOpen(int port) const {
  return open_ && port == port_;
}

bool StreamPorts::IsLost(int) const {
  return false;
}

void StreamPorts::SetTimeout(int, double) {}
void StreamPorts::SetCtsMode(int, bool) {}

void StreamPorts::FlushIn(int) {
  queue_.clear();
}

void StreamPorts::FlushOut(int) {}

int StreamPorts::Write(int port, const std::uint8_t* data, int count) {
  if (!IsOpen(port)) return com232::kPortNotOpen;
  line_.Sent(data, count, now_ != nullptr ? *now_ : 0.0, baud_);
  return count;
}

int StreamPorts::BytesWaiting(int port) {
  return IsOpen(port) ? static_cast<int>(queue_.size()) : 0;
}

int StreamPorts::Read(int port, std::uint8_t* buffer, int count) {
  if (!IsOpen(port) || count <= 0) return 0;
  const int n = std::min(count, static_cast<int>(queue_.size()));
  std::copy_n(queue_.begin(), n, buffer);
  queue_.erase(queue_.begin(), queue_.begin() + n);
  return n;
}

void StreamPorts::InstallReceiveNotification(int, int eventMask, int notifyCount,
                                             com232::ReceiveHandler handler) {
  eventMask_ = eventMask;
  notifyCount_ = notifyCount;
  handler_ = std::move(handler);
}

void FuzzPump::ProcessSystemEvents() {
  now_ += kStep;
  ports_.Deliver(now_);
}

FuzzApp::FuzzApp(Line& line) : line(line) {
  app.Files.ProgramDir = ScratchDir() / "program";
  std::error_code ec;
  fs::create_directories(app.Files.ProgramDir, ec);
}

const fs::path& ScratchDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, ec)) base = fs::temp_directory_path(ec);
    fs::path d = base / ("kvor-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d, ec);
    if (ec) Fail("cannot create the scratch folder " + d.string() + ": " + ec.message());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchDir(), ignored);
    });
    return d;
  }();
  return dir;
}

void PutFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + file.string());
}

std::vector<std::uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "\n*** %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace kvor::fuzz
