// What the program relies on of its serial layer, written once and run against SimPorts (the
// simulated line of the behaviour tests, on the virtual clock) and against QtSerialPorts on a
// pseudo-terminal and on a loopback TCP connection to a device server, whose far end the test
// holds: when the receive notification comes, what the flushes keep, what reopening a port does,
// and what every call gives on a closed and on a lost port. A behaviour test on SimPorts is only
// worth what this suite proves of the real port. On Windows (under wine) the suite runs on
// SimPorts and over TCP: there is no pseudo-terminal to hold the far end of a serial port.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/qt_event_pump.h"
#include "app/serial_port.h"
#include "com232/qt/qt_serial_ports.h"
#include "qt/qt_app.h"
#include "support/sim_ports.h"
#include "support/temp_dir.h"
#include "support/virtual_pump.h"

namespace kvor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using com232::kNotifyCount;
using com232::kReceiveCountEvent;

constexpr int kBaud = 19200;

// A serial layer with something on the far end of its line that the test drives.
class Side {
 public:
  virtual ~Side() = default;
  virtual com232::SerialPorts& Ports() = 0;
  virtual app::EventPump& Pump() = 0;
  // The port number the far end is on.
  virtual int Port() const = 0;
  // The far end sends these bytes.
  virtual void Send(const Bytes& bytes) = 0;
  // Every byte the far end has received so far.
  virtual Bytes Received() = 0;
  // The far end goes away, as a pulled adapter.
  virtual void Vanish() = 0;
  // A new far end on the same port number, as an adapter plugged in again.
  virtual void PlugIn() = 0;
  // The far end is a serial device the layer lists (not a TCP connection).
  virtual bool Listed() const { return true; }
  // Another program opens the port's device (or lets go of it); false where nothing can hold it
  // (a device server takes the next client).
  virtual bool HoldElsewhere(bool) { return false; }
};

// ---- the simulated line ------------------------------------------------------------------

// A line end that sends what it is given at once and keeps what it receives.
class ScriptedEnd : public test::LineEnd {
 public:
  void Send(const Bytes& bytes, double now) {
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    due_ = now;
  }
  void Receive(const std::uint8_t* data, std::size_t count, double, int) override {
    received.insert(received.end(), data, data + count);
  }
  void TakeDue(double now, int, Bytes& out) override {
    if (outgoing_.empty() || now < due_) return;
    out.insert(out.end(), outgoing_.begin(), outgoing_.end());
    outgoing_.clear();
  }
  double NextDueTime() const override {
    return outgoing_.empty() ? std::numeric_limits<double>::infinity() : due_;
  }
  bool Vanished() const override { return vanished; }

  Bytes received;
  bool vanished = false;

 private:
  Bytes outgoing_;
  double due_ = 0.0;
};

class SimSide : public Side {
  static constexpr const char* kLink = "/opt/kvor/ports/COM1";

 public:
  SimSide() { PlugIn(); }
  com232::SerialPorts& Ports() override { return ports_; }
  app::EventPump& Pump() override { return pump_; }
  int Port() const override { return 1; }
  void Send(const Bytes& bytes) override { ends_.back()->Send(bytes, pump_.Timer()); }
  Bytes Received() override { return ends_.back()->received; }
  void Vanish() override {
    ends_.back()->vanished = true;
    ports_.UnplugDevice(kLink);
  }
  bool HoldElsewhere(bool held) override {
    ports_.HoldElsewhere(kLink, held);
    return true;
  }
  // As the real side: a device behind the program's own ports/COM1 link.
  void PlugIn() override {
    ends_.push_back(std::make_unique<ScriptedEnd>());
    com232::PortInfo info;
    info.device = kLink;
    info.systemDevice = "/dev/pts/7";
    info.linkNumber = Port();
    ports_.PlugDevice(info, ends_.back().get());
  }

 private:
  test::VirtualPump pump_;
  test::SimPorts ports_{pump_};
  std::vector<std::unique_ptr<ScriptedEnd>> ends_;
};

#ifndef _WIN32
// ---- the real port on a pseudo-terminal ----------------------------------------------------

// A pseudo-terminal: the test holds the master end, `link` names the slave for the program.
class Pty {
 public:
  explicit Pty(const std::filesystem::path& link) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    termios raw{};
    if (tcgetattr(master_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(master_, TCSANOW, &raw);
    }
    std::error_code ec;
    std::filesystem::create_directories(link.parent_path(), ec);
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(ptsname(master_), link, ec);
  }
  ~Pty() { Close(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ready() const { return master_ >= 0; }
  void Write(const Bytes& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Takes what the slave side has written since.
  void ReadInto(Bytes& into) {
    std::uint8_t chunk[256];
    ssize_t n = 0;
    while (master_ >= 0 && (n = read(master_, chunk, sizeof chunk)) > 0) {
      into.insert(into.end(), chunk, chunk + n);
    }
  }
  void Close() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
};

class QtSide : public Side {
 public:
  QtSide() {
    test::QtApp();
    PlugIn();
  }
  com232::SerialPorts& Ports() override { return ports_; }
  app::EventPump& Pump() override { return pump_; }
  int Port() const override { return 250; }
  void Send(const Bytes& bytes) override { pty_->Write(bytes); }
  Bytes Received() override {
    pty_->ReadInto(received_);
    return received_;
  }
  // The adapter is pulled: the line closes and its device node is gone. The link is pointed at a
  // name that never exists, since the system may give the freed terminal's number to another
  // program's new one (tests running side by side) before the listing looks.
  void Vanish() override {
    pty_->Close();
    std::error_code ec;
    std::filesystem::remove(Link(), ec);
    std::filesystem::create_symlink(dir_.path() / "pulled-adapter", Link(), ec);
  }
  void PlugIn() override {
    pty_ = std::make_unique<Pty>(Link());
    received_.clear();
    ASSERT_TRUE(pty_->Ready());
  }
  // A second serial layer of its own, as another program's.
  bool HoldElsewhere(bool held) override {
    if (held) {
      EXPECT_EQ(holder_.Open(Port(), kBaud), com232::kPortOk);
    } else {
      holder_.Close(Port());
    }
    return true;
  }

 private:
  std::filesystem::path Link() const {
    return dir_.path() / "ports" / ("COM" + std::to_string(Port()));
  }

  test::TempDir dir_{"serial_contract"};
  std::unique_ptr<Pty> pty_;
  com232::QtSerialPorts ports_{dir_.path()};
  com232::QtSerialPorts holder_{dir_.path()};
  app::QtEventPump pump_;
  Bytes received_;
};

#endif

// ---- the same adapter on a TCP connection to a device server -----------------------------------

#ifdef _WIN32
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) {
  closesocket(s);
}
bool MakeNonBlocking(Socket s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}
constexpr int kSendFlags = 0;
// Winsock is started once for the test program (Qt starts it only with its first socket).
bool StartSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) {
  close(s);
}
bool MakeNonBlocking(Socket s) {
  const int flags = fcntl(s, F_GETFL);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
constexpr int kSendFlags = MSG_NOSIGNAL;
bool StartSockets() {
  return true;
}
#endif

// The device server's side: a loopback listener the test holds; the connection the adapter made
// last is the line.
class Server {
 public:
  explicit Server(int port = 0) {
    if (!StartSockets()) return;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ == kNoSocket || !MakeNonBlocking(listener_)) {
      Close();
      return;
    }
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      Close();
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Server() { Close(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return port_; }
  // Sends on the newest connection; what goes to a connection the adapter closed is lost.
  void Write(const Bytes& bytes) {
    Accept();
    if (client_ != kNoSocket) {
      send(client_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
           kSendFlags);
    }
  }
  void ReadInto(Bytes& into) {
    Accept();
    char chunk[256];
    int n = 0;
    while (client_ != kNoSocket &&
           (n = static_cast<int>(recv(client_, chunk, sizeof chunk, 0))) > 0) {
      into.insert(into.end(), chunk, chunk + n);
    }
  }
  void Close() {
    for (Socket* s : {&client_, &listener_}) {
      if (*s != kNoSocket) CloseSocket(*s);
      *s = kNoSocket;
    }
  }

 private:
  // Takes the connections that came in; the last one is the line.
  void Accept() {
    Socket s = kNoSocket;
    while (listener_ != kNoSocket && (s = accept(listener_, nullptr, nullptr)) != kNoSocket) {
      if (client_ != kNoSocket) CloseSocket(client_);
      client_ = s;
      MakeNonBlocking(client_);
    }
  }
  Socket listener_ = kNoSocket;
  Socket client_ = kNoSocket;
  int port_ = 0;
};

class TcpSide : public Side {
 public:
  TcpSide() {
    test::QtApp();
    PlugIn();
  }
  com232::SerialPorts& Ports() override { return ports_; }
  app::EventPump& Pump() override { return pump_; }
  int Port() const override { return 250; }
  void Send(const Bytes& bytes) override { server_->Write(bytes); }
  Bytes Received() override {
    server_->ReadInto(received_);
    return received_;
  }
  void Vanish() override { server_->Close(); }
  bool Listed() const override { return false; }
  void PlugIn() override {
    // The server comes back at the address it had.
    const int old = server_ ? server_->Port() : 0;
    server_.reset();
    server_ = std::make_unique<Server>(old);
    received_.clear();
    ASSERT_GT(server_->Port(), 0);
    ports_.RouteToNetwork(Port(), "127.0.0.1", server_->Port());
  }

 private:
  test::TempDir dir_{"serial_contract_tcp"};
  std::unique_ptr<Server> server_;
  com232::QtSerialPorts ports_{dir_.path()};
  app::QtEventPump pump_;
  Bytes received_;
};

// ---- the suite -----------------------------------------------------------------------------

struct Implementation {
  const char* name;
  std::function<std::unique_ptr<Side>()> make;
};

void PrintTo(const Implementation& i, std::ostream* os) {
  *os << i.name;
}

Bytes Sequence(int count, std::uint8_t first = 0) {
  Bytes bytes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = first + i;
  return bytes;
}

class SerialContract : public ::testing::TestWithParam<Implementation> {
 protected:
  SerialContract() : side_(GetParam().make()) {}

  com232::SerialPorts& ports() { return side_->Ports(); }
  int port() const { return side_->Port(); }

  // Processes events until `done` holds; false when it still does not after many turns (a
  // turn of the Qt pump sleeps at most a few milliseconds, one of the virtual pump 1 ms).
  bool PumpUntil(const std::function<bool()>& done) {
    for (int turn = 0; turn < 500; ++turn) {
      if (done()) return true;
      side_->Pump().ProcessSystemEvents();
    }
    return done();
  }
  // Gives whatever is on its way the time to arrive and be announced.
  void Settle() {
    for (int turn = 0; turn < 20; ++turn) side_->Pump().ProcessSystemEvents();
  }
  void Open() { ASSERT_EQ(ports().Open(port(), kBaud), com232::kPortOk); }

  // Installs a handler that records each call and the bytes waiting then; with `take` it reads
  // the count, as the program's handler does.
  struct Call {
    int port;
    int mask;
    int waiting;
  };
  void Listen(bool take = true) {
    ports().InstallReceiveNotification(port(), kReceiveCountEvent, kNotifyCount,
                                       [this, take](int p, int mask) {
                                         calls_.push_back({p, mask, ports().BytesWaiting(p)});
                                         if (!take) return;
                                         Bytes frame(kNotifyCount);
                                         taken_.push_back(ports().Read(p, frame.data(), 36));
                                         frame.resize(static_cast<std::size_t>(taken_.back()));
                                         frames_.push_back(frame);
                                       });
  }
  void StopListening() { ports().InstallReceiveNotification(port(), 0, 0, {}); }

  // The far end sends `bytes`; returns once `waitingAfter` bytes are waiting, or the handler
  // has been called for them.
  void Arrive(const Bytes& bytes, int waitingAfter) {
    const std::size_t calls = calls_.size();
    side_->Send(bytes);
    ASSERT_TRUE(PumpUntil([&] {
      return ports().BytesWaiting(port()) >= waitingAfter || calls_.size() > calls;
    })) << ports().BytesWaiting(port())
        << " of " << waitingAfter << " bytes came in";
  }
  void Lose() {
    side_->Vanish();
    ASSERT_TRUE(PumpUntil([&] { return ports().IsLost(port()); }));
  }

  std::unique_ptr<Side> side_;
  std::vector<Call> calls_;
  std::vector<int> taken_;
  std::vector<Bytes> frames_;
};

TEST_P(SerialContract, TheNotificationComesOnceTheCountIsWaitingHoweverTheBytesArrive) {
  const std::vector<std::vector<int>> arrivals = {
      {36}, {35, 1}, {1, 35}, {20, 10, 6}, std::vector<int>(36, 1)};
  Open();
  Listen();
  for (const auto& chunks : arrivals) {
    SCOPED_TRACE(::testing::PrintToString(chunks));
    calls_.clear();
    frames_.clear();
    int sent = 0;
    for (const int chunk : chunks) {
      ASSERT_TRUE(calls_.empty()) << "called with only " << calls_.front().waiting << " waiting";
      Arrive(Sequence(chunk, static_cast<std::uint8_t>(sent)), sent + chunk);
      sent += chunk;
    }
    ASSERT_TRUE(PumpUntil([&] { return !calls_.empty(); }));
    Settle();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].port, port());
    EXPECT_EQ(calls_[0].mask, kReceiveCountEvent);
    EXPECT_EQ(calls_[0].waiting, 36);
    EXPECT_EQ(frames_[0], Sequence(36)) << "the bytes in the order they came";
  }
}

TEST_P(SerialContract, BytesAlreadyWaitingAreAnnouncedFromEventProcessingAfterTheInstall) {
  Open();
  // A reply comes in while the handler is off, as during a raw read.
  Listen();
  StopListening();
  Arrive(Sequence(40), 40);
  Settle();
  EXPECT_TRUE(calls_.empty()) << "no notification while the handler is off";

  Listen();
  EXPECT_TRUE(calls_.empty()) << "not from inside the install";
  ASSERT_TRUE(PumpUntil([&] { return !calls_.empty(); }));
  EXPECT_EQ(calls_[0].waiting, 40);
  EXPECT_EQ(frames_[0], Sequence(36));
  Settle();
  EXPECT_EQ(calls_.size(), 1u) << "4 bytes left are not the count";
}

TEST_P(SerialContract, TheCountIsLookedAtWhenTheNotificationIsDue) {
  Open();
  // Bytes waiting at the install, but flushed before events are processed: nothing to announce.
  Arrive(Sequence(36), 36);
  Listen();
  ports().FlushIn(port());
  Settle();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ports().BytesWaiting(port()), 0);

  // A handler that leaves the count waiting hears of it again; once it is read, no more.
  Listen(/*take=*/false);
  Arrive(Sequence(36), 36);
  ASSERT_TRUE(PumpUntil([&] { return calls_.size() >= 2; }));
  StopListening();
  Bytes frame(36);
  EXPECT_EQ(ports().Read(port(), frame.data(), 36), 36);
  EXPECT_EQ(frame, Sequence(36));
  Listen(/*take=*/false);
  const std::size_t before = calls_.size();
  Settle();
  EXPECT_EQ(calls_.size(), before);
}

// While a notification waits for its count, what has come so far is waiting and can be read (the
// recorder's quiet-line rule and the raw reads look at it), and the count is then counted afresh.
TEST_P(SerialContract, BytesShortOfTheCountAreWaitingAndReadableBeforeTheNotification) {
  Open();
  Listen(/*take=*/false);
  Arrive(Sequence(20), 20);
  Settle();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ports().BytesWaiting(port()), 20);
  Bytes part(20);
  ASSERT_EQ(ports().Read(port(), part.data(), 20), 20);
  EXPECT_EQ(part, Sequence(20));
  EXPECT_EQ(ports().BytesWaiting(port()), 0);

  Arrive(Sequence(30, 20), 30);
  Settle();
  EXPECT_TRUE(calls_.empty()) << "30 bytes are not the count";
  Arrive(Sequence(6, 50), 36);
  ASSERT_TRUE(PumpUntil([&] { return !calls_.empty(); }));
  EXPECT_EQ(calls_[0].waiting, 36);
  Bytes frame(36);
  ASSERT_EQ(ports().Read(port(), frame.data(), 36), 36);
  EXPECT_EQ(frame, Sequence(36, 20));
}

// Right after a request the answer cannot be in yet, and the layer need not look at the line
// until it can: a line that goes away meanwhile is reported lost all the same, once.
TEST_P(SerialContract, ALineThatGoesAwayWhileTheAnswerToARequestIsAwaitedIsReportedLost) {
  int lostCalls = 0;
  ports().SetLostHandler([&](int) { ++lostCalls; });
  Open();
  Listen();
  const Bytes request = Sequence(36);
  ASSERT_EQ(ports().Write(port(), request.data(), 36), 36);
  // The far end has the request (over TCP, a connection closed with bytes unread is reset, not
  // ended: that is another case), then goes away before it answers.
  ASSERT_TRUE(PumpUntil([&] { return side_->Received().size() >= 36; }));
  Lose();
  Settle();
  EXPECT_EQ(lostCalls, 1);
  EXPECT_TRUE(calls_.empty()) << "no notification";
}

TEST_P(SerialContract, WrittenBytesReachTheFarEndWholeWhateverIsFlushedAfterwards) {
  Open();
  Bytes sent;
  for (int frame = 0; frame < 30; ++frame) {
    const Bytes bytes = Sequence(36, static_cast<std::uint8_t>(frame));
    ASSERT_EQ(ports().Write(port(), bytes.data(), 36), 36);
    ports().FlushOut(port());
    ports().FlushIn(port());
    sent.insert(sent.end(), bytes.begin(), bytes.end());
  }
  ASSERT_TRUE(PumpUntil([&] { return side_->Received().size() >= sent.size(); }))
      << side_->Received().size() << " of " << sent.size() << " bytes arrived";
  EXPECT_EQ(side_->Received(), sent);

  // FlushIn drops what is waiting; what comes later is read from its first byte.
  Arrive(Sequence(10), 10);
  ports().FlushIn(port());
  EXPECT_EQ(ports().BytesWaiting(port()), 0);
  Listen();
  Arrive(Sequence(36, 100), 36);
  ASSERT_TRUE(PumpUntil([&] { return !frames_.empty(); }));
  EXPECT_EQ(frames_[0], Sequence(36, 100));
}

// What a port does when it is opened again: while open, after its device went away and came
// back, and after it went away for good.
TEST_P(SerialContract, OpeningAPortAgainStartsItAfresh) {
  Open();
  Listen();
  Arrive(Sequence(20), 20);
  ASSERT_EQ(ports().Open(port(), kBaud), com232::kPortOk) << "an open port";
  EXPECT_TRUE(ports().IsOpen(port()));
  Settle();
  EXPECT_EQ(ports().BytesWaiting(port()), 0) << "what was waiting is gone";
  Arrive(Sequence(36), 36);
  Settle();
  EXPECT_TRUE(calls_.empty()) << "the reopened port has no handler until one is installed";

  ports().Close(port());
  side_->Send(Sequence(20));
  Settle();
  Open();
  Settle();
  EXPECT_EQ(ports().BytesWaiting(port()), 0) << "nor what came in while it was closed";

  Lose();
  side_->PlugIn();
  ASSERT_EQ(ports().Open(port(), kBaud), com232::kPortOk) << "a lost port whose device is back";
  EXPECT_TRUE(ports().IsOpen(port()));
  EXPECT_FALSE(ports().IsLost(port()));
  const Bytes request = Sequence(36, 50);
  EXPECT_EQ(ports().Write(port(), request.data(), 36), 36);
  EXPECT_TRUE(PumpUntil([&] { return side_->Received() == request; }));
  Listen();
  frames_.clear();
  Arrive(Sequence(36, 7), 36);
  ASSERT_TRUE(PumpUntil([&] { return !frames_.empty(); }));
  EXPECT_EQ(frames_[0], Sequence(36, 7));

  Lose();
  EXPECT_LT(ports().Open(port(), kBaud), 0) << "a lost port whose device is still away";
  EXPECT_FALSE(ports().IsOpen(port()));
  EXPECT_FALSE(ports().IsLost(port())) << "a failed open leaves the port closed";
}

// Every call on a port that is not open: one never opened, one closed, one lost.
TEST_P(SerialContract, EveryCallOnAClosedOrALostPortGivesItsDocumentedResult) {
  int lostCalls = 0;
  ports().SetLostHandler([&](int p) {
    EXPECT_EQ(p, port());
    ++lostCalls;
  });
  enum class State { NeverOpened, Closed, Lost };
  for (const State state : {State::NeverOpened, State::Closed, State::Lost}) {
    SCOPED_TRACE(static_cast<int>(state));
    if (state == State::Closed) {
      Open();
      ports().Close(port());
    }
    if (state == State::Lost) {
      Open();
      Listen();
      Arrive(Sequence(10), 10);
      Lose();
      Settle();
      EXPECT_EQ(lostCalls, 1) << "the lost handler is called once";
    }
    const bool lost = state == State::Lost;
    EXPECT_FALSE(ports().IsOpen(port()));
    EXPECT_EQ(ports().IsLost(port()), lost);
    const Bytes bytes = Sequence(36);
    EXPECT_EQ(ports().Write(port(), bytes.data(), 36),
              lost ? com232::kPortIoError : com232::kPortNotOpen);
    ports().SetTimeout(port(), 1.5);
    ports().SetCtsMode(port(), false);
    ports().FlushIn(port());
    ports().FlushOut(port());
    Listen();
    if (!lost) side_->Send(Sequence(36));
    Settle();
    EXPECT_EQ(ports().BytesWaiting(port()), 0);
    Bytes buffer(36, 0xEE);
    EXPECT_EQ(ports().Read(port(), buffer.data(), 36), 0);
    EXPECT_EQ(buffer, Bytes(36, 0xEE));
    EXPECT_TRUE(calls_.empty()) << "no notification";
    EXPECT_FALSE(ports().IsOpen(port()));
    EXPECT_EQ(ports().IsLost(port()), lost);
  }
  ports().Close(port());
  EXPECT_FALSE(ports().IsLost(port())) << "a closed port is no longer lost";
  EXPECT_EQ(lostCalls, 1);
}

// The port picker's view of the layer: the program's ports/COMn link is listed with its number
// and the device it leads to, another number named to that link reaches the same far end, and a
// device gone is listed no more and cannot be opened under the name.
TEST_P(SerialContract, TheListShowsThePortsLinkAndANumberNamedToItReachesItsDevice) {
  if (!side_->Listed()) GTEST_SKIP() << "a TCP connection is no serial device";
  const auto listed = ports().ListPorts();
  const auto link = std::find_if(listed.begin(), listed.end(),
                                 [&](const com232::PortInfo& p) { return p.linkNumber == port(); });
  ASSERT_NE(link, listed.end());
  EXPECT_TRUE(link->device.ends_with("/ports/COM" + std::to_string(port()))) << link->device;
  EXPECT_TRUE(link->systemDevice.starts_with("/dev/pts/")) << link->systemDevice;
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                          [&](const auto& p) { return p.device == link->device; }),
            1);

  constexpr int kOther = 120;
  ports().NameDevice(kOther, link->device);
  ASSERT_EQ(ports().Open(kOther, kBaud), com232::kPortOk);
  const Bytes request = Sequence(36, 9);
  ASSERT_EQ(ports().Write(kOther, request.data(), 36), 36);
  EXPECT_TRUE(PumpUntil([&] { return side_->Received() == request; }));
  ports().Close(kOther);

  side_->Vanish();
  Settle();
  const auto after = ports().ListPorts();
  EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                           [&](const auto& p) { return p.device == link->device; }));
  EXPECT_LT(ports().Open(kOther, kBaud), 0);
  ports().NameDevice(kOther, "");
  EXPECT_LT(ports().Open(kOther, kBaud), 0) << "120 names no device of its own";
}

// A port another program has open is refused, with the reason the connection dialog and its
// search show, and nothing reaches its far end; once the other program lets go it opens.
TEST_P(SerialContract, APortAnotherProgramHoldsIsRefusedAsBusyAndHearsNothing) {
  if (!side_->HoldElsewhere(true)) GTEST_SKIP() << "a device server takes the next client";
  EXPECT_EQ(ports().Open(port(), kBaud), com232::kPortCannotOpen);
  EXPECT_EQ(ports().FailureReason(port()), "busy, another program holds it");
  EXPECT_FALSE(ports().IsOpen(port()));
  const Bytes request = Sequence(36);
  EXPECT_EQ(ports().Write(port(), request.data(), 36), com232::kPortNotOpen);
  Settle();
  EXPECT_TRUE(side_->Received().empty());
  side_->HoldElsewhere(false);
  Open();
  EXPECT_TRUE(ports().FailureReason(port()).empty());
}

// No pseudo-terminal on Windows: the adapter is held to the contract over TCP there.
const Implementation kSides[] = {
    {"SimPorts", [] { return std::unique_ptr<Side>(new SimSide); }},
#ifndef _WIN32
    {"QtSerialPorts", [] { return std::unique_ptr<Side>(new QtSide); }},
#endif
    {"QtSerialPortsOverTcp", [] { return std::unique_ptr<Side>(new TcpSide); }},
};

INSTANTIATE_TEST_SUITE_P(Sides, SerialContract, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvor
