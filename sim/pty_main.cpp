// kvor-mz-sim: runs the simulated sensor on a pseudo-terminal. The program under test opens the
// terminal as its serial port, through the link ports/COMn that this tool creates in the given
// program directory: by default beside itself, where kvor-mz sits too, or, installed where it
// cannot write, in the user's folder that an installed kvor-mz looks in. With --tcp the sensor
// sits behind a serial device server instead: one TCP client at a time on the given address, the
// next one after a hang-up.
//
// POSIX only: this file is the simulator's platform layer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sensor_model.h"
#include "sim/usage.h"
#include "sim/usb_adapter.h"

namespace {

volatile sig_atomic_t g_stop = 0;
constexpr double kWakeEarly = 0.0003;  // seconds
void OnSignal(int) {
  g_stop = 1;
}

// Asked for (--help), the text goes to standard output; after a wrong argument, to the error
// stream.
void Usage(std::FILE* to = stderr) {
  std::fputs(kvor::sim::kUsageText, to);
}

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int BaudOfSpeed(speed_t speed) {
  switch (speed) {
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

bool ParseFault(std::string_view text, kvor::sim::Fault& fault) {
  const auto first = text.find(':');
  if (first == std::string_view::npos) return false;
  const std::string kind(text.substr(0, first));
  const std::string rest(text.substr(first + 1));
  char* end = nullptr;
  fault.replyNumber = static_cast<int>(std::strtol(rest.c_str(), &end, 10));
  char* valueEnd = nullptr;
  const double value = (end != nullptr && *end == ':') ? std::strtod(end + 1, &valueEnd) : 0.0;
  using kvor::sim::FaultKind;
  if (kind == "drop")
    fault.kind = FaultKind::Drop;
  else if (kind == "delay")
    fault.kind = FaultKind::Delay, fault.seconds = value;
  else if (kind == "truncate")
    fault.kind = FaultKind::Truncate, fault.bytes = static_cast<int>(value);
  else if (kind == "extend")
    fault.kind = FaultKind::Extend, fault.bytes = static_cast<int>(value);
  else if (kind == "prefix")
    fault.kind = FaultKind::Prefix, fault.bytes = static_cast<int>(value);
  else if (kind == "garble")
    fault.kind = FaultKind::Garble;
  else if (kind == "wrongcode")
    fault.kind = FaultKind::WrongCode, fault.code = static_cast<std::uint16_t>(value);
  else if (kind == "answeras")
    fault.kind = FaultKind::AnswerAs, fault.code = static_cast<std::uint16_t>(value);
  else if (kind == "silence")
    fault.kind = FaultKind::GoSilent;
  else if (kind == "vanish")
    fault.kind = FaultKind::Vanish;
  else if (kind == "powercycle")
    fault.kind = FaultKind::PowerCycle, fault.seconds = value;
  else if (kind == "wrongword" && valueEnd != nullptr && *valueEnd == ':')
    fault.kind = FaultKind::WrongWord, fault.word = static_cast<int>(value),
    fault.value = static_cast<std::uint16_t>(std::strtol(valueEnd + 1, nullptr, 10));
  else
    return false;
  return fault.replyNumber >= 1;
}

// Words 0..65535, separated by commas, as many as the record holds.
template <std::size_t N>
bool ParseRecord(const char* text, std::array<std::uint16_t, N>& record) {
  const char* at = text;
  for (std::size_t i = 0; i < record.size(); ++i) {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 0);
    if (end == at || value < 0 || value > 0xFFFF) return false;
    record[i] = static_cast<std::uint16_t>(value);
    if (i + 1 < record.size()) {
      if (*end != ',') return false;
      at = end + 1;
    } else if (*end != '\0') {
      return false;
    }
  }
  return true;
}

// A listening socket on address:port ("127.0.0.1:5000"), or -1. Prints the port it got.
int Listen(const std::string& target) {
  const auto colon = target.rfind(':');
  if (colon == std::string::npos) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  const std::string host = target.substr(0, colon);
  char* end = nullptr;
  const long port = std::strtol(target.c_str() + colon + 1, &end, 10);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 || *end != '\0' || port < 0 ||
      port > 65535) {
    return -1;
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  std::printf("kvor-mz-sim: TCP %s:%d\n", host.c_str(), ntohs(address.sin_port));
  std::fflush(stdout);
  return fd;
}

// True when a file can be made in `folder` (tried: a read-only mount says no where the
// permission bits say yes).
bool TakesNewFiles(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / (".kvor-mz-sim-probe-" + std::to_string(static_cast<long>(getpid())));
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

std::filesystem::path EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  const std::filesystem::path folder = value == nullptr ? "" : value;
  return folder.is_absolute() ? folder : std::filesystem::path();
}

// Where the link goes without --dir: beside this program while its folder is writable (a build
// tree, with kvor-mz beside it), else the user's kvor-mz folder, as an installed kvor-mz looks
// for it (its file homes): the session's runtime folder, else the data folder; empty with none.
std::filesystem::path DefaultLinkHome() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && TakesNewFiles(self.parent_path())) return self.parent_path();
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) {
    if (const auto folder = EnvironmentFolder(name); !folder.empty()) return folder / "kvor-mz";
  }
  if (const auto home = EnvironmentFolder("HOME"); !home.empty()) {
    return home / ".local" / "share" / "kvor-mz";
  }
  return {};
}

void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir;
  int com = 1;
  std::string tcp;
  bool log = false;
  bool silent = false;
  bool still = false;
  double triggerPeriod = -1.0;
  std::optional<int> potentiometer;
  kvor::sim::Identity id;
  std::vector<kvor::sim::Fault> faults;
  std::array<std::optional<std::array<std::uint16_t, 15>>, 2> records;
  std::optional<std::array<std::uint16_t, 7>> recorderWords;
  double adapterLatency = 0.0;
  bool ownCore = false;  // on a core of its own: the line is watched without sleeping
  std::filesystem::path writeTimesFile;
  kvor::sim::FlashQuirks flashQuirks;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--dir")
      dir = next();
    else if (arg == "--com")
      com = std::atoi(next());
    else if (arg == "--tcp")
      tcp = next();
    else if (arg == "--log")
      log = true;
    else if (arg == "--silent")
      silent = true;
    else if (arg == "--family")
      id.firmwareText = std::string("K-VOR-") + next() + "-37 Firmware SIM";
    else if (arg == "--firmware")
      id.firmwareText = next();
    else if (arg == "--info-kind")
      id.infoKind = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--model")
      id.modelCode = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--sub-version")
      id.subVersion = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--pixels")
      id.pixelCount = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--video-res")
      id.videoResolution = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--calib-size")
      id.calibDataSize = static_cast<std::uint16_t>(std::atoi(next()));
    else if (arg == "--baud-index")
      id.baudIndex = std::atoi(next());
    else if (arg == "--baud") {
      const int rate = std::atoi(next());
      const int rates[] = {9600, 19200, 38400, 57600, 115200};
      const auto* at = std::find(std::begin(rates), std::end(rates), rate);
      if (at == std::end(rates)) {
        Usage();
        return 2;
      }
      id.baudIndex = static_cast<int>(at - std::begin(rates));
    } else if (arg == "--version") {
      std::printf("kvor-mz-sim %s\n", KVOR_VERSION);
      return 0;
    } else if (arg == "--answer-time")
      id.answerTime = std::atof(next());
    else if (arg == "--para0" || arg == "--para1") {
      std::array<std::uint16_t, 15> record{};
      if (!ParseRecord(next(), record)) {
        Usage();
        return 2;
      }
      records[arg == "--para0" ? 0 : 1] = record;
    } else if (arg == "--recorder-words") {
      std::array<std::uint16_t, 7> words{};
      if (!ParseRecord(next(), words)) {
        Usage();
        return 2;
      }
      recorderWords = words;
    } else if (arg == "--no-line-time")
      id.lineTime = false;
    else if (arg == "--still")
      still = true;
    else if (arg == "--poti") {
      char* end = nullptr;
      const char* text = next();
      const long steps = std::strtol(text, &end, 10);
      if (end == text || *end != '\0' || steps < 0 || steps > kvor::sim::kPotentiometerSteps) {
        Usage();
        return 2;
      }
      potentiometer = static_cast<int>(steps);
    } else if (arg == "--adapter-latency") {
      char* end = nullptr;
      const char* text = next();
      const double ms = std::strtod(text, &end);
      if (end == text || *end != '\0' || !(ms >= 0.0 && ms <= 1000.0)) {
        Usage();
        return 2;
      }
      adapterLatency = ms / 1000.0;
    } else if (arg == "--write-times")
      writeTimesFile = next();
    else if (arg == "--cpu") {
      char* end = nullptr;
      const char* text = next();
      const long cpu = std::strtol(text, &end, 10);
      if (end == text || *end != '\0' || cpu < 0 || cpu >= CPU_SETSIZE) {
        Usage();
        return 2;
      }
      cpu_set_t only;
      CPU_ZERO(&only);
      CPU_SET(static_cast<int>(cpu), &only);
      if (sched_setaffinity(0, sizeof only, &only) == 0) {
        // At normal priority: a sensor is a device of its own, and other work on its core is
        // not given precedence over it.
        ownCore = true;
      } else {
        std::fprintf(stderr, "kvor-mz-sim: cannot keep to core %ld: %s\n", cpu,
                     std::strerror(errno));
      }
    } else if (arg == "--ack-code" || arg == "--info-altered") {
      char* end = nullptr;
      const char* text = next();
      const long value = std::strtol(text, &end, 0);
      const long most = arg == "--ack-code" ? 0xFFFF : 14;
      const long least = arg == "--ack-code" ? 1 : 0;
      if (end == text || *end != '\0' || value < least || value > most) {
        Usage();
        return 2;
      }
      if (arg == "--ack-code") {
        flashQuirks.ackCode = static_cast<std::uint16_t>(value);
      } else {
        flashQuirks.alteredInfoWord = static_cast<int>(value);
      }
    } else if (arg == "--trigger-period")
      triggerPeriod = std::atof(next());
    else if (arg == "--fault") {
      kvor::sim::Fault f;
      if (!ParseFault(next(), f)) {
        Usage();
        return 2;
      }
      faults.push_back(f);
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else {
      Usage();
      return 2;
    }
  }
  if (com < 1 || com > 255) {
    std::fprintf(stderr, "kvor-mz-sim: COM port number must be 1..255\n");
    return 2;
  }

  int master = -1;
  int slave = -1;
  int listener = -1;
  int client = -1;
  std::filesystem::path link;
  std::error_code ec;
  if (!tcp.empty()) {
    listener = Listen(tcp);
    if (listener < 0) {
      std::fprintf(stderr, "kvor-mz-sim: cannot listen on %s\n", tcp.c_str());
      return 1;
    }
  } else {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      std::perror("kvor-mz-sim: pseudo-terminal");
      return 1;
    }
    const char* slaveName = ptsname(master);
    if (slaveName == nullptr) {
      std::perror("kvor-mz-sim: ptsname");
      return 1;
    }
    const std::string device = slaveName;
    // Holding the terminal side open keeps the line up while the program closes and reopens it.
    slave = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
      std::perror("kvor-mz-sim: open terminal");
      return 1;
    }
    MakeRaw(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (dir.empty()) dir = DefaultLinkHome();
    if (dir.empty()) {
      std::fprintf(stderr, "kvor-mz-sim: no folder for the link: give --dir\n");
      return 1;
    }
    const auto linkDir = dir / "ports";
    link = linkDir / ("COM" + std::to_string(com));
    std::filesystem::create_directories(linkDir, ec);
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(device, link, ec);
    if (ec) {
      std::fprintf(stderr, "kvor-mz-sim: cannot create %s: %s\n", link.c_str(),
                   ec.message().c_str());
      return 1;
    }
    std::printf("kvor-mz-sim: COM%d -> %s (%s)\n", com, device.c_str(), link.c_str());
    std::fflush(stdout);
  }

  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGPIPE, SIG_IGN);

  kvor::sim::SensorModel sensor(id);
  for (const auto& f : faults) sensor.AddFault(f);
  sensor.SetFlashQuirks(flashQuirks);
  sensor.SetSilent(silent);
  if (still) {
    kvor::sim::EdgeMotion motion = sensor.GetEdgeMotion();
    motion.amplitude = 0.0;
    motion.noise = 0.0;
    sensor.SetEdgeMotion(motion);
  }
  if (triggerPeriod > 0) sensor.SetTriggerPeriod(triggerPeriod);
  if (recorderWords) sensor.SetRecorderWords(*recorderWords);
  if (potentiometer) sensor.SetPotentiometer(*potentiometer);
  for (std::size_t which = 0; which < records.size(); ++which) {
    if (!records[which]) continue;
    sensor.Ram()[which] = *records[which];
    sensor.Eeprom()[which] = *records[which];
  }

  const auto t0 = std::chrono::steady_clock::now();
  auto now = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  // Behind a device server the PC's side has no speed of its own: the server's serial side is
  // taken to run at the sensor's rate.
  auto pcBaud = [&] {
    if (listener >= 0) return sensor.Baud();
    termios t{};
    return tcgetattr(slave, &t) == 0 ? BaudOfSpeed(cfgetospeed(&t)) : 0;
  };

  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> held;  // what the adapter is given, before it hands it on
  kvor::sim::UsbAdapter adapter(adapterLatency);
  struct WriteTime {
    long long ns;
    long long bytes;
  };
  std::vector<WriteTime> writeTimes;
  if (!writeTimesFile.empty()) writeTimes.reserve(1 << 20);
  std::uint8_t buffer[4096];
  while (!g_stop) {
    const double due = std::min(sensor.NextDueTime(), adapter.NextDueTime());
    // Sleep until just before the next byte is due (or a request comes), then look again at once:
    // a byte leaves on time even when the wake-up comes a little late, and the wait costs no CPU.
    double wait = 0.05;
    if (ownCore) {
      wait = 0.0;
    } else if (std::isfinite(due)) {
      wait = std::clamp(due - now() - kWakeEarly, 0.0, 0.05);
    }
    const auto micros = static_cast<long>(wait * 1e6);
    const timespec timeout{0, micros * 1000};
    // On TCP the listener is watched only while nobody is connected: one client at a time.
    const int line = listener < 0 ? master : client;
    pollfd pfd{line >= 0 ? line : listener, POLLIN, 0};
    const int ready = ppoll(&pfd, 1, &timeout, nullptr);
    if (ready > 0 && line < 0 && (pfd.revents & POLLIN) != 0) {
      client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      const int on = 1;
      if (client >= 0) setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    } else if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(line, buffer, sizeof buffer);
      if (n > 0) {
        if (!writeTimesFile.empty() && writeTimes.size() < writeTimes.capacity()) {
          writeTimes.push_back({MonotonicNs(), -static_cast<long long>(n)});
        }
        sensor.Receive(buffer, static_cast<std::size_t>(n), now(), pcBaud());
      } else if (listener >= 0 && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
        close(client);  // the client hung up: wait for the next one
        client = -1;
      }
    }
    if (log && !sensor.FrameLog().empty()) {
      for (const auto& frame : sensor.FrameLog()) {
        for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
          std::printf(i == 0 ? "%02X" : " %02X", frame.bytes[i]);
        }
        std::printf("\n");
      }
      std::fflush(stdout);
    }
    sensor.ClearFrameLog();  // a long run must not grow
    out.clear();
    if (adapterLatency > 0.0) {
      held.clear();
      sensor.TakeDue(now(), pcBaud(), held);
      adapter.Receive(held.data(), held.size(), now());
      adapter.TakeDue(now(), out);
    } else {
      sensor.TakeDue(now(), pcBaud(), out);
    }
    // With no client connected, what the sensor sends goes nowhere, as on an unplugged line.
    const int target = listener < 0 ? master : client;
    std::size_t off = 0;
    while (target >= 0 && off < out.size()) {
      const ssize_t w = write(target, out.data() + off, out.size() - off);  // SIGPIPE is ignored
      if (w <= 0) break;
      off += static_cast<std::size_t>(w);
    }
    if (!writeTimesFile.empty() && off > 0 && writeTimes.size() < writeTimes.capacity()) {
      writeTimes.push_back({MonotonicNs(), static_cast<long long>(off)});
    }
    if (sensor.Vanished()) break;
  }

  if (!writeTimesFile.empty()) {
    if (std::FILE* f = std::fopen(writeTimesFile.c_str(), "w")) {
      for (const WriteTime& t : writeTimes) std::fprintf(f, "%lld %lld\n", t.ns, t.bytes);
      std::fclose(f);
    }
  }
  if (!link.empty()) std::filesystem::remove(link, ec);
  for (const int fd : {client, listener, slave, master}) {
    if (fd >= 0) close(fd);
  }
  return 0;
}
