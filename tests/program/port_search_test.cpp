// The connection dialog's SEARCH, as the operator uses it on the virtual clock: a sensor left at
// 115200 is found among ports where nothing answers and a click takes it; a port another program
// holds is skipped, said so and never written to; Esc or DISCARD stops the search at once; with
// TCP/IP the device server is tried beside the serial ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "program/lifecycle.h"
#include "program/sensor_scan.h"
#include "support/rig.h"

namespace kvor::program {
namespace {

using gui::Ctl;
using gui::Panel;

com232::PortInfo Device(const std::string& device) {
  com232::PortInfo info;
  info.device = info.systemDevice = device;
  return info;
}

sim::Identity At115200() {
  sim::Identity id = test::LayoutB();
  id.baudIndex = 4;
  return id;
}

// The rig's sensor on COM1, which the program starts on; the machine's serial devices are COM2
// and COM3 with nothing behind them, COM4 with a sensor left at 115200, and a USB adapter
// (COM33) with nothing behind it.
class PortSearch : public test::LinkFixture {
 protected:
  PortSearch() : fast_(At115200()) {
    held_.SetSilent(true);
    ports.PlugDevice(Device("/dev/ttyS1"));
    ports.PlugDevice(Device("/dev/ttyS2"), held_);
    ports.PlugDevice(Device("/dev/ttyS3"), fast_);
    ports.PlugDevice(Device("/dev/ttyUSB0"));
    program::Startup(app);
    ui.Click(Ctl::MainConnect);
  }
  std::vector<int> RatesTried(int port) const {
    std::vector<int> rates;
    for (const auto& open : ports.Opens()) {
      if (open.port == port) rates.push_back(open.baud);
    }
    return rates;
  }
  std::vector<std::string> Found() const {
    std::vector<std::string> rows;
    for (int i = 0; i < ui.ItemCount(Ctl::ConnectFoundList); ++i) {
      rows.push_back(ui.ItemLabel(Ctl::ConnectFoundList, i));
    }
    return rows;
  }

  sim::SensorModel fast_;
  sim::SensorModel held_;  // behind COM3: hears, never answers
};

TEST_F(PortSearch, FindsTheSensorLeftAt115200AndAClickOnItConnectsThere) {
  ui.Click(Ctl::ConnectSearch);

  const std::string firmware = sim::Identity{}.firmwareText;
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].rfind("COM4 at 115200 baud: K-VOR-MZ\n/dev/ttyS3\n", 0), 0u) << Found()[0];
  EXPECT_TRUE(Found()[0].ends_with("\n" + firmware)) << Found()[0];
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), "Search done: 1 sensor found");
  EXPECT_EQ(ui.StatusLine(), "Search done: 1 sensor found");
  const std::vector<int> every = {19200, 9600, 38400, 57600, 115200};
  EXPECT_EQ(RatesTried(2), every) << "the preset rate first";
  EXPECT_EQ(RatesTried(33), every);
  EXPECT_FALSE(ports.IsOpen(1)) << "the search closed the program's port";
  EXPECT_EQ(ui.GetText(Ctl::ConnectSearch), "SEARCH");
  EXPECT_TRUE(ui.IsDimmed(Ctl::ConnectAccept));
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectTryToConnect));

  ui.Pick(Ctl::ConnectFoundList, 0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 4);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectBaudRate), 4);
  EXPECT_EQ(ui.GetText(Ctl::ConnectDevice), "/dev/ttyS3");
  ui.Click(Ctl::ConnectTryToConnect);
  EXPECT_TRUE(ports.IsOpen(4));
  EXPECT_EQ(ports.BaudOf(4), 115200);
  EXPECT_EQ(ui.StatusLine(), firmware);
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectAccept));
  ui.Click(Ctl::ConnectAccept);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_EQ(app.Link.ComPort, 4);
  EXPECT_EQ(app.Link.BaudIndex, 4);
}

TEST_F(PortSearch, APortAnotherProgramHoldsIsSkippedSaidSoAndNeverWrittenTo) {
  ports.HoldElsewhere("/dev/ttyS2", true);
  held_.ClearFrameLog();
  ui.Click(Ctl::ConnectSearch);
  EXPECT_TRUE(held_.FrameLog().empty());
  EXPECT_EQ(RatesTried(3).size(), 1u) << "one look, no rate tried on it";
  ASSERT_EQ(Found().size(), 2u);
  EXPECT_EQ(Found()[0].rfind("COM4 at 115200 baud", 0), 0u);
  EXPECT_EQ(Found()[1], "COM3  /dev/ttyS2\nskipped: busy, another program holds it");
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), "Search done: 1 sensor found, 1 port skipped");
  ui.Pick(Ctl::ConnectFoundList, 1);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 1) << "a skipped port is no pick";
}

// Esc on the button (a key pressed on it), a click on it, or DISCARD: the try under way is the
// last; DISCARD then leaves the dialog and goes back to the old connection.
TEST_F(PortSearch, StopsAtOnceOnEscOrAClickAndDiscardThenGoesBack) {
  struct Case {
    const char* name;
    std::function<void()> stop;
    bool discards;
  };
  const Case cases[] = {
      {"Esc", [this] { ui.PressKey(Ctl::ConnectSearch); }, false},
      {"click", [this] { ui.Click(Ctl::ConnectSearch); }, false},
      {"DISCARD", [this] { ui.Click(Ctl::ConnectDiscard); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!ui.IsPanelVisible(Panel::Connect)) ui.Click(Ctl::MainConnect);
    const std::size_t before = ports.Opens().size();
    pump.At(pump.Timer() + 0.1, c.stop);
    ui.Click(Ctl::ConnectSearch);
    // COM1 is closed; COM2 tried once at its first rate, nothing after.
    std::vector<int> tried;
    for (std::size_t i = before; i < ports.Opens().size(); ++i)
      tried.push_back(ports.Opens()[i].port);
    EXPECT_EQ(tried, c.discards ? (std::vector<int>{2, 1}) : std::vector<int>{2});
    EXPECT_EQ(ui.GetText(Ctl::ConnectSearch), "SEARCH");
    if (c.discards) {
      EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
      EXPECT_TRUE(ports.IsOpen(1));
      EXPECT_EQ(ui.StatusLine(), sim::Identity{}.firmwareText) << "the old sensor again";
    } else {
      EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), "Search stopped: no sensor found");
      EXPECT_TRUE(ui.IsPanelVisible(Panel::Connect));
    }
  }
}

// A try where nothing answers waits as long as an answer would take at its rate, not the reply
// time-out: on the virtual clock a silent port costs its five tries' pauses and waits.
TEST_F(PortSearch, ATryWaitsAsLongAsAnAnswerTakesAtItsRate) {
  for (const char* device : {"/dev/ttyS2", "/dev/ttyS3", "/dev/ttyUSB0"}) {
    ports.UnplugDevice(device);
  }
  const double start = pump.Timer();  // COM2 alone is left
  ui.Click(Ctl::ConnectSearch);
  double expected = 0.0;
  for (int rate = 0; rate < 5; ++rate) expected += 0.05 + QuickWaitAt(rate);
  EXPECT_NEAR(pump.Timer() - start, expected, 0.05);
  EXPECT_LT(QuickWaitAt(0), 0.3);
  EXPECT_LT(QuickWaitAt(4), 0.12);
}

// While it runs nothing else may take the line: Run is refused with its reason.
TEST_F(PortSearch, NothingElseTakesTheLineWhileItRuns) {
  pump.At(pump.Timer() + 0.3, [this] { ui.Click(Ctl::MainRun); });
  pump.At(pump.Timer() + 0.4, [this] { ui.Click(Ctl::ConnectSearch); });
  ui.Click(Ctl::ConnectSearch);
  EXPECT_NE(std::find(ui.StatusHistory().begin(), ui.StatusHistory().end(),
                      "Not possible while searching for sensors!"),
            ui.StatusHistory().end());
  EXPECT_FALSE(ports.IsOpen(1));
}

TEST_F(PortSearch, WithTcpIpTheDeviceServerIsTriedOnceBesideTheSerialPorts) {
  sim::SensorModel served;
  ports.AttachNetwork("127.0.0.1", 4001, served);
  ui.Choose(Ctl::ConnectCommType, 1);
  ui.SetText(Ctl::ConnectIpAddress, "127.0.0.1");
  ui.SetText(Ctl::ConnectTcpPort, "4001");
  ui.Click(Ctl::ConnectSearch);
  ASSERT_EQ(Found().size(), 2u);
  EXPECT_EQ(Found()[1].rfind("127.0.0.1:4001: K-VOR-MZ\n", 0), 0u) << Found()[1];
  ui.Pick(Ctl::ConnectFoundList, 0);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectCommType), 0) << "a serial pick is RS-232";
  ui.Pick(Ctl::ConnectFoundList, 1);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectCommType), 1);
  ui.Click(Ctl::ConnectTryToConnect);
  EXPECT_EQ(ui.StatusLine(), sim::Identity{}.firmwareText);
}

}  // namespace
}  // namespace kvor::program
