// The program on a TCP/IP link to a serial device server: every way the connection can fail, each
// with its message and without a hang, and the real window doing its work against kvor-mz-sim on a
// loopback port. Every settings file here names 127.0.0.1 only.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qcustomplot.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"

namespace kvor {
namespace {

using gui::Ctl;

// A settings file whose remembered link is TCP/IP to `address`:`port`, with a loopback history.
void WriteTcpSettings(const std::filesystem::path& dir, const std::string& address, int port,
                      int baudIndex = 1) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete on disk before Startup reads it.
  std::ofstream(dir / "MZ-Vediv.ini")
      << "[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = " << baudIndex
      << "\r\nIP History 0 = \"127.0.0.1\"\r\nLink Type = 1\r\nIP Address = \"" << address
      << "\"\r\nTCP Port = \"" << port << "\"\r\n";
}

// A loopback port with nothing listening on it any more.
int ClosedPort() {
  // Listening on port 0 lets the system pick a free port. The number has to be read before
  // close(), because a closed QTcpServer reports port 0.
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const int port = server.serverPort();
  server.close();
  return port;
}

// A device server that accepts and then does what `onRequest` says with the first bytes it gets.
struct FakeServer {
  // The server lives in the test's own thread, so its handlers run when that thread processes
  // events, which has to happen while the program waits for its answer. Both lambdas hold a copy
  // of onRequest, so it outlives this constructor.
  explicit FakeServer(std::function<void(QTcpSocket*)> onRequest) {
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [this, onRequest] {
      // The socket is a child of the server and is deleted with it, so nothing here has to free
      // it.
      QTcpSocket* peer = server.nextPendingConnection();
      QObject::connect(peer, &QTcpSocket::readyRead, [peer, onRequest] { onRequest(peer); });
    });
  }
  QTcpServer server;
};

struct Failure {
  const char* name;
  const char* address;
  // The peer: none (refused or unresolvable), or what it does with a request.
  std::function<void(QTcpSocket*)> peer;
  const char* status;  // the status line after start-up; PORT stands for the TCP port
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Failure& failure, std::ostream* os) {
  *os << failure.name;
}

class TcpFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(TcpFailure, StartUpSaysWhatWentWrongAndGoesOn) {
  const Failure& failure = GetParam();
  test::WindowRig rig("tcp_failure");
  std::unique_ptr<FakeServer> server;
  // A case without a peer keeps this dead port and so meets a refusal. A case with a peer replaces
  // it with the live server's port below.
  int port = ClosedPort();
  if (failure.peer) {
    server = std::make_unique<FakeServer>(failure.peer);
    port = server->server.serverPort();
  }
  WriteTcpSettings(rig.dir, failure.address, port);
  program::InstallProgramHooks(rig.app);
  program::Startup(rig.app);
  // These rounds deliver events still queued after start-up, such as the notice that the peer has
  // closed, before the status line is read.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  std::string expected = failure.status;
  if (const auto at = expected.find("PORT"); at != std::string::npos) {
    expected.replace(at, 4, std::to_string(port));
  }
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine), expected);
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectCommType), 1) << "the remembered link type";
  rig.ports.Close(rig.app.Link.ComPort);
}

INSTANTIATE_TEST_SUITE_P(
    Links, TcpFailure,
    ::testing::Values(Failure{"Refused", "127.0.0.1", nullptr,
                              "Cannot open port: connection refused by 127.0.0.1:PORT"},
                      Failure{"UnknownHost", "no-such-host.invalid", nullptr,
                              "Cannot open port: unknown host no-such-host.invalid"},
                      Failure{"SilentPeer", "127.0.0.1", [](QTcpSocket* peer) { peer->readAll(); },
                              "Timeout-RS-232..."},
                      Failure{"PeerClosesMidExchange", "127.0.0.1",
                              [](QTcpSocket* peer) {
                                peer->readAll();
                                peer->close();
                              },
                              "Connection lost (echo check): closed by 127.0.0.1:PORT - retrying "
                              "..."}),
    [](const auto& info) { return std::string(info.param.name); });

// The real window over TCP/IP against the simulated sensor behind its device server.
class TcpWindow : public ::testing::Test, protected test::WindowRig {
 protected:
  TcpWindow() : WindowRig("tcp_window") {}
  // The order matters: the simulator's port is known once it is ready, the settings file needs
  // that port, and Startup connects with what the file says. An undimmed Run button at the end is
  // taken as the sign that the link is up.
  void Start(std::vector<std::string> simOptions, int baudIndex = 1) {
    sim = std::make_unique<test::TcpSimProcess>(dir, simOptions);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    WriteTcpSettings(dir, "127.0.0.1", sim->Port(), baudIndex);
    program::InstallProgramHooks(app);
    program::Startup(app);
    window.show();
    ASSERT_FALSE(ui.IsDimmed(Ctl::MainRun)) << ui.GetText(Ctl::MainStatusLine);
  }
  // Counts over the whole log so far, so callers take one count before an action and one after it.
  // The search resumes one character past each hit. The simulator has to be started first, and the
  // callers pass it --log.
  std::size_t Requests(const std::string& head) const {
    std::size_t n = 0;
    const std::string log = sim->Output();
    for (std::size_t at = 0; (at = log.find(head, at)) != std::string::npos; ++at) ++n;
    return n;
  }

  // Null until Start() runs. Being a member, it is destroyed before the WindowRig base, so the
  // simulator ends while the window and the directory still exist.
  std::unique_ptr<test::TcpSimProcess> sim;
};

TEST_F(TcpWindow, GetSendRunVideoAndRecorderWorkAsOverTheSerialPort) {
  Start({"--still", "--log"});
  // rfind with position 0 tries the very start of the text and nothing else, so this is a prefix
  // test.
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus).rfind("K-VOR-", 0), 0u)
      << "identified: " << ui.GetText(Ctl::ConnectStatus);

  // Start-up may already have sent such requests, so the check is for an increase and not for a
  // fixed count.
  const std::size_t gets = Requests("00 55 00 02");
  test::ClickAndSettle(ui.WidgetOf(Ctl::MainGet));
  EXPECT_GT(Requests("00 55 00 02"), gets) << "Get reads the RAM set: " << sim->Output();
  // Read after Get, so it is the value fetched from the sensor. The run below expects the still
  // simulator to measure exactly this.
  const int teach = app.Params.A.Get(wire::Field::TeachValue);
  const std::size_t sends = Requests("00 55 00 01");
  test::ClickAndSettle(ui.WidgetOf(Ctl::MainSend));
  EXPECT_GT(Requests("00 55 00 01"), sends) << "Send writes the RAM set: " << sim->Output();

  PressFor(Ctl::MainRun, 1200);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), teach);
  // The roll graph is handed its whole history with each frame, so 100 points are expected however
  // many frames the run managed.
  EXPECT_EQ(ui.PlotOf(gui::Graph::RollGraph)->graph(3)->dataCount(), 100);
  EXPECT_NE(ui.GetText(Ctl::MainStatusLine), "Timeout RS232-Line!");

  PressFor(Ctl::MainVideo, 800);
  EXPECT_EQ(ui.PlotOf(gui::Graph::VideoGraph)->graph(0)->dataCount(), 256);
  // One lit pixel of the two is enough for a sum above zero, so a shadow over the other does not
  // fail the test.
  EXPECT_GT(app.Live.VideoLine[128] + app.Live.VideoLine[20], 0);

  test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabRecorder));
  test::TypeInto(ui.WidgetOf(Ctl::RecInterval), "0.2");
  test::TypeInto(ui.WidgetOf(Ctl::RecSamples), "3");
  // The next line already expects the closing message, so all three samples have to be recorded by
  // the time this call returns.
  test::ClickAndSettle(ui.WidgetOf(Ctl::RecStart));
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Data-Recorder completed successfully!");
  EXPECT_EQ(ui.GetInt(Ctl::RecCounter), 3);
  EXPECT_TRUE(std::filesystem::exists(dir / "RECORD.DAT"));
  window.close();
}

// The device server goes away mid-run and listens again on the same port a moment later: the
// window connects again by itself (one connection every five seconds) and run mode goes on.
TEST_F(TcpWindow, RunModeGoesOnByItselfOnceTheDeviceServerIsBack) {
  Start({"--still"});
  const int port = sim->Port();
  bool dropped = false;
  QTimer::singleShot(500, &window, [this, &dropped] {
    sim->Stop();
    dropped = true;
  });
  test::LeftClick(ui.WidgetOf(Ctl::MainRun));
  while (!dropped || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
  ASSERT_TRUE(ui.GetText(Ctl::MainStatusLine).ends_with(" - retrying ..."))
      << ui.GetText(Ctl::MainStatusLine);

  // The last --tcp given is the one it listens on.
  sim = std::make_unique<test::TcpSimProcess>(
      dir,
      std::vector<std::string>{"--still", "--log", "--tcp", "127.0.0.1:" + std::to_string(port)},
      "sim_tcp_back.log");
  ASSERT_EQ(sim->Port(), port) << sim->Output();
  // The loop taken up again runs inside the reconnect's own tick: Stop comes from a timer.
  bool resumed = false;
  bool done = false;
  std::string status;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    resumed = app.StopFlag == app::StopState::Running && Requests("00 55 00 08") > 0;
    if (!resumed && elapsed.elapsed() < 20000) return;
    poll.stop();
    status = ui.GetText(Ctl::MainStatusLine);
    if (resumed) test::LeftClick(ui.WidgetOf(Ctl::MainStop));
    done = true;
  });
  poll.start(20);
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(resumed) << status;
  EXPECT_EQ(status, "Reconnected: 127.0.0.1:" + std::to_string(port) + " - Line Ok!");
  EXPECT_GT(Requests("00 55 00 05"), 0u) << "identified anew: " << sim->Output();
  window.close();
}

TEST_F(TcpWindow, AnXFlashWriteGoesThroughTheDeviceServer) {
  // Both ends get baud index 4: the option sets the simulator's, the second argument goes into the
  // settings file.
  Start({"--sub-version", "318", "--baud-index", "4"}, 4);
  test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabCalib));
  test::RightDoubleClick(ui.WidgetOf(Ctl::CalibTitle));
  ASSERT_TRUE(app.Calib.CalibServiceMode);
  std::string table =
      "[HEADER]\r\nINFO0\t1\r\nINFO1\t2411\r\nSPAN\t30000\r\nSTART\t20000\r\nINFO2\t0\r\n"
      "SIZE\t2048\r\n[XFLASH]\r\n";
  // Writes as many lines as the SIZE entry announces. Line i holds i * 31, so index 2 gives 62 and
  // the last, 2047, gives 63457, which still fits in 16 bits.
  for (int i = 0; i < 2048; ++i) table += std::to_string(i * 31) + "\r\n";
  std::ofstream(dir / "XF-LINEAR.DAT", std::ios::binary) << table;
  // This must be set up before the click, because the dialog holds the click until it is answered.
  // accept() is protected in QFileDialog, hence the call by name. No file is picked here, so the
  // dialog has to open with the right one preselected.
  test::WhenShown<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
  test::ClickAndSettle(ui.WidgetOf(Ctl::CalibFileButton));
  // Checking the last word shows that the table was read to its end.
  ASSERT_EQ(app.Calib.CalibrationWords[2047], 2047 * 31) << ui.GetText(Ctl::MainStatusLine);
  // click() toggles, so this relies on both boxes being off beforehand.
  for (Ctl box : {Ctl::CalibWriteInfo, Ctl::CalibWriteTable}) {
    static_cast<QCheckBox*>(ui.WidgetOf(box))->click();
  }
  test::ClickAndSettle(ui.WidgetOf(Ctl::CalibWrite));
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "XF-write successful!");
  window.close();
}

// The device server goes away mid-run: the window says so plainly and Run stays usable.
TEST_F(TcpWindow, ADroppedConnectionIsReportedLikeAPulledAdapter) {
  Start({"--still"});
  const int port = sim->Port();
  bool dropped = false;
  QTimer::singleShot(500, &window, [this, &dropped] {
    sim->Stop();
    dropped = true;
  });
  test::LeftClick(ui.WidgetOf(Ctl::MainRun));
  while (!dropped || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine),
            "Connection lost: closed by 127.0.0.1:" + std::to_string(port) + " - retrying ...");
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainRun)->isEnabled());
  window.close();
}

// The device server drops mid-run and comes back on the same address: until then the live values
// are shown faded, as old; Run reconnects, identifies the sensor and shows fresh values again.
TEST_F(TcpWindow, AfterADroppedConnectionTheValuesLookOldUntilRunReconnects) {
  Start({"--still"});
  const int port = sim->Port();
  PressFor(Ctl::MainRun, 600);
  // Checked before the drop so that the fading seen later is known to come from it.
  for (Ctl shown : {Ctl::MainMeasuredValue, Ctl::MainRollGraph, Ctl::MainOut0}) {
    EXPECT_FALSE(ui.IsStale(shown)) << "a running link shows current values";
  }
  bool dropped = false;
  QTimer::singleShot(400, &window, [this, &dropped] {
    sim->Stop();
    dropped = true;
  });
  test::LeftClick(ui.WidgetOf(Ctl::MainRun));
  while (!dropped || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  for (Ctl shown : gui::kLiveValueControls) {
    EXPECT_TRUE(ui.IsStale(shown)) << static_cast<int>(shown) << " looks current after the drop";
  }
  EXPECT_FALSE(ui.IsStale(Ctl::MainStatusLine)) << "the status line says what happened, unfaded";

  // The program will reconnect to the port in its settings, so the new simulator is told to listen
  // on the old number. The old one has already been stopped and no longer holds it.
  sim = std::make_unique<test::TcpSimProcess>(
      dir, std::vector<std::string>{"--still", "--tcp", "127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(sim->Ready()) << sim->Output();
  PressFor(Ctl::MainRun, 600);
  EXPECT_NE(ui.GetText(Ctl::MainStatusLine).rfind("Connection lost", 0), 0u)
      << ui.GetText(Ctl::MainStatusLine);
  for (Ctl shown : gui::kLiveValueControls) {
    EXPECT_FALSE(ui.IsStale(shown)) << static_cast<int>(shown) << " still faded after a good frame";
  }
  window.close();
}

// A serial-to-network server we did not write, in raw mode, between the program and the simulated
// sensor's pseudo-terminal: the program connects through it and reads the parameters.
TEST(Ser2net, TheProgramReadsTheSensorThroughARawDeviceServer) {
  std::filesystem::path ser2net;
  // The loop does not stop at a hit, so the last existing path in the list wins.
  for (const char* candidate :
       {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
    if (std::filesystem::exists(candidate)) ser2net = candidate;
  }
  if (ser2net.empty()) GTEST_SKIP() << "ser2net is not installed (scripts/setup installs it)";

  test::WindowRig rig("ser2net");
  test::SimProcess sim(rig.dir, 1, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  // COM1 is a link to the simulator's pseudo-terminal. The device server gets the terminal itself,
  // and the program reaches it over TCP alone.
  const std::string device = std::filesystem::read_symlink(rig.dir / "ports" / "COM1").string();
  const int port = ClosedPort();
  // With -n the server stays in the foreground, so the child process started here remains the one
  // being watched. Each -Y adds a line of YAML configuration, where the leading blanks are the
  // indentation that puts accepter and connector under the connection.
  test::ChildProcess server(
      ser2net,
      {"-n", "-u", "-P", (rig.dir / "ser2net.pid").string(), "-Y", "connection: &sim", "-Y",
       "  accepter: tcp,127.0.0.1," + std::to_string(port), "-Y",
       "  connector: serialdev," + device + ",19200n81,local"},
      rig.dir / "ser2net.log");
  // Listening once a connection is taken; the probe hangs up at once.
  bool listening = false;
  // Gives up after 100 tries, or at once when the server process has died, so a bad start fails
  // with its output and does not hang.
  for (int i = 0; i < 100 && !listening && server.Running(); ++i) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    listening = probe.waitForConnected(100);
    if (!listening) QThread::msleep(50);
  }
  ASSERT_TRUE(listening) << server.Output();

  WriteTcpSettings(rig.dir, "127.0.0.1", port);
  program::InstallProgramHooks(rig.app);
  program::Startup(rig.app);
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine).rfind("K-VOR-", 0), 0u)
      << rig.ui.GetText(Ctl::MainStatusLine) << "\n"
      << server.Output();
  ASSERT_FALSE(rig.ui.IsDimmed(Ctl::MainRun));
  // The log's length marks where the search below begins, so a parameter read made during start-up
  // cannot pass for the one Get causes.
  const std::size_t before = sim.Output().size();
  test::ClickAndSettle(rig.ui.WidgetOf(Ctl::MainGet));
  EXPECT_NE(sim.Output().find("00 55 00 02", before), std::string::npos) << sim.Output();
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine).find("Timeout"), std::string::npos)
      << rig.ui.GetText(Ctl::MainStatusLine);
  rig.ports.Close(rig.app.Link.ComPort);
}

}  // namespace
}  // namespace kvor
