// The program coming back by itself after its port or connection was lost, on the virtual
// clock: the adapter on COM2 (/dev/ttyS1) is pulled and plugged in again, or the device server
// goes away and comes back.
#include "program/reconnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "program/identification.h"
#include "support/rig.h"

namespace kvor::program {
namespace {

using gui::Ctl;

constexpr int kCom = 2;
constexpr const char* kDevice = "/dev/ttyS1";  // what COM2 names by the fixed rule
constexpr const char* kWaiting = "Port lost: COM2 - waiting for it to come back ...";
constexpr const char* kPressConnect = "Port lost: COM2 - check the cable, then press CONNECT";
const std::vector<int> kConnectSequence = {0, 5, 7, 10};  // dummy, echo, firmware, hardware

com232::PortInfo Adapter() {
  com232::PortInfo info;
  info.device = kDevice;
  info.systemDevice = kDevice;
  return info;
}

std::vector<int> Codes(const sim::SensorModel& sensor) {
  std::vector<int> codes;
  for (const auto& f : sensor.FrameLog()) codes.push_back(f.Code());
  return codes;
}

bool Begins(const std::vector<int>& codes, const std::vector<int>& start) {
  return codes.size() >= start.size() && std::equal(start.begin(), start.end(), codes.begin());
}

class Reconnect : public test::LinkFixture {
 protected:
  void SetUp() override {
    gui::InitRingItems(ui);
    first.SetEdgeMotion({400.0, 0.0, 8.0});
    back.SetEdgeMotion({300.0, 0.0, 8.0});
    app.Link.ComPort = kCom;
  }
  // The sensor behind the adapter on COM2, connected as at the program's start.
  void ConnectSerial() {
    ports.PlugDevice(Adapter(), first);
    ASSERT_EQ(com232::OpenSerialPort(app, kCom, app.Link.BaudIndex), 0);
    ASSERT_TRUE(ConnectSensor(app, kCom).accepted) << ui.StatusLine();
  }
  // The same sensor behind the device server at 127.0.0.1:5000.
  void ConnectNetwork() {
    app.Link.CommType = 1;
    app.Link.IpAddress = "127.0.0.1";
    app.Link.TcpPortText = "5000";
    ports.AttachNetwork("127.0.0.1", 5000, first);
    ASSERT_EQ(com232::OpenSerialPort(app, kCom, app.Link.BaudIndex), 0);
    ASSERT_TRUE(ConnectSensor(app, kCom).accepted) << ui.StatusLine();
  }
  void At(double afterNow, std::function<void()> action) {
    pump.At(pump.Timer() + afterNow, std::move(action));
  }
  void Idle(double seconds) {
    const double until = pump.Timer() + seconds;
    while (pump.Timer() < until) pump.ProcessSystemEvents();
  }
  bool Shown(const std::string& text) const {
    const auto& h = ui.StatusHistory();
    return std::find(h.begin(), h.end(), text) != h.end();
  }
  int FailedOpens() const {
    return static_cast<int>(std::count_if(ports.Opens().begin(), ports.Opens().end(),
                                          [](const auto& o) { return o.result < 0; }));
  }

  sim::SensorModel first;
  sim::SensorModel back;  // the sensor on the line once it is back
};

struct Loop {
  const char* name;
  Ctl button;
  int code;  // what the loop asks for, after the line check
};

class ReconnectLoop : public Reconnect, public ::testing::WithParamInterface<Loop> {};

// The adapter pulled mid-loop and plugged in again two seconds later: nothing is asked of the
// port while it is gone, and once it is back the connect sequence runs and the loop goes on, with
// no click.
TEST_P(ReconnectLoop, APulledAdapterIsReconnectedAndTheLoopGoesOn) {
  ConnectSerial();
  At(0.3, [this] { ports.UnplugDevice(kDevice); });
  ui.Click(GetParam().button);
  EXPECT_EQ(ui.StatusLine(), kWaiting);
  const std::size_t opens = ports.Opens().size();
  Idle(3.0);
  EXPECT_EQ(ports.Opens().size(), opens) << "nothing opened while the device is gone";

  At(0.0, [this] { ports.PlugDevice(Adapter(), back); });
  At(6.0, [this] { ui.Click(Ctl::MainStop); });
  Idle(7.0);
  const std::vector<int> codes = Codes(back);
  ASSERT_TRUE(Begins(codes, kConnectSequence)) << "identified anew";
  EXPECT_TRUE(std::find(codes.begin(), codes.end(), GetParam().code) != codes.end());
  EXPECT_GE(std::count(codes.begin(), codes.end(), GetParam().code), 5) << "and it went on";
  EXPECT_TRUE(Shown("Reconnected: COM2 - Line Ok!"));
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped) << "Stop ended the loop taken up again";
  EXPECT_FALSE(ui.IsDimmed(Ctl::MainRun));
  if (GetParam().button == Ctl::MainRun) {
    EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 300);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReconnectLoop,
                         ::testing::Values(Loop{"Run", Ctl::MainRun, wire::cmd::kMeasure},
                                           Loop{"Video", Ctl::MainVideo, wire::cmd::kVideoBlock}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording the loss ended stays ended: the reconnect identifies the sensor and asks for
// nothing more, the rows written stay, and the recorder keeps its message.
TEST_F(Reconnect, ARecordingTheLossEndedStaysEnded) {
  ConnectSerial();
  ui.Choose(Ctl::RecRs232Mode, 0);
  ui.Enter(Ctl::RecInterval, 0.1);
  ui.Enter(Ctl::RecSamples, 100);
  At(1.05, [this] { ports.UnplugDevice(kDevice); });
  ui.Click(Ctl::RecStart);
  ASSERT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - PORT LOST!");
  const std::string file = test::ReadAll(app.Files.RecordPath);
  ASSERT_FALSE(file.empty());

  At(1.0, [this] { ports.PlugDevice(Adapter(), back); });
  Idle(6.0);
  const std::vector<int> codes = Codes(back);
  EXPECT_TRUE(Begins(codes, kConnectSequence)) << "reconnected";
  EXPECT_EQ(std::count(codes.begin(), codes.end(), wire::cmd::kRecorder), 0)
      << "the recording was not taken up again";
  EXPECT_EQ(ui.StatusLine(), "Reconnected: COM2 - recording not resumed");
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - PORT LOST!");
  EXPECT_EQ(test::ReadAll(app.Files.RecordPath), file) << "the rows it took, untouched";
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
}

// The device server goes away mid-run: a connection is tried every five seconds, and once it
// takes connections again run mode goes on.
TEST_F(Reconnect, ADeviceServerThatComesBackIsReconnectedAndRunModeGoesOn) {
  ConnectNetwork();
  At(0.3, [this] { first.Vanish(); });
  ui.Click(Ctl::MainRun);
  EXPECT_TRUE(ui.StatusLine().starts_with("Connection lost: ")) << ui.StatusLine();
  EXPECT_TRUE(ui.StatusLine().ends_with(" - retrying ...")) << ui.StatusLine();
  Idle(12.0);
  EXPECT_EQ(FailedOpens(), 3) << "one connection in five seconds, the first after one";

  ports.AttachNetwork("127.0.0.1", 5000, back);
  At(8.0, [this] { ui.Click(Ctl::MainStop); });
  Idle(9.0);
  const std::vector<int> codes = Codes(back);
  ASSERT_TRUE(Begins(codes, kConnectSequence));
  EXPECT_GE(std::count(codes.begin(), codes.end(), wire::cmd::kMeasure), 5);
  EXPECT_TRUE(Shown("Reconnected: 127.0.0.1:5000 - Line Ok!"));
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 300);
}

// A device server that stays away is tried a bounded number of times; then the operator is told.
TEST_F(Reconnect, ADeviceServerThatStaysAwayIsGivenUpOn) {
  ConnectNetwork();
  first.Vanish();
  Idle((kNetworkTries + 2) * kLooksBetweenTries * kReconnectLookSeconds);
  EXPECT_EQ(FailedOpens(), kNetworkTries);
  EXPECT_EQ(ui.StatusLine(), "Connection lost: 127.0.0.1:5000 - not back, press CONNECT");
  Idle(30.0);
  EXPECT_EQ(FailedOpens(), kNetworkTries) << "nothing more is tried";
}

// A device that is back with no sensor of ours answering is tried a few times, not for ever.
TEST_F(Reconnect, ADeviceBackWithoutASensorIsTriedAFewTimes) {
  ConnectSerial();
  ports.UnplugDevice(kDevice);
  Idle(2.0);
  const std::size_t opens = ports.Opens().size();
  ports.PlugDevice(Adapter());  // nothing behind it answers
  Idle(40.0);
  EXPECT_EQ(ports.Opens().size() - opens, static_cast<std::size_t>(kTriesWhilePresent));
  EXPECT_EQ(ui.StatusLine(), "No sensor answers on COM2 - waiting for it to come back ...");
}

// The settings switch it off, or the operator takes over: nothing is opened by itself again.
TEST(ReconnectOff, SwitchedOffOrTakenOverNothingReconnectsByItself) {
  struct Case {
    const char* name;
    bool switchedOff;
    std::optional<Ctl> click;  // the operator's, once the loss is shown
    const char* status;        // what the status line says at the end, if checked
  };
  for (const Case& c : {Case{"switched off", true, std::nullopt, kPressConnect},
                        Case{"Stop clicked", false, Ctl::MainStop, kPressConnect},
                        Case{"CONNECT clicked", false, Ctl::MainConnect, nullptr}}) {
    SCOPED_TRACE(c.name);
    test::Rig rig;
    sim::SensorModel sensor;
    sim::SensorModel later;
    gui::InitRingItems(rig.ui);
    rig.app.Link.ComPort = kCom;
    rig.app.Link.AutoReconnect = !c.switchedOff;
    rig.ports.PlugDevice(Adapter(), sensor);
    ASSERT_EQ(com232::OpenSerialPort(rig.app, kCom, rig.app.Link.BaudIndex), 0);
    ASSERT_TRUE(ConnectSensor(rig.app, kCom).accepted);
    rig.pump.At(rig.pump.Timer() + 0.3, [&rig] { rig.ports.UnplugDevice(kDevice); });
    rig.ui.Click(Ctl::MainRun);
    EXPECT_EQ(rig.ui.StatusLine(), c.switchedOff ? kPressConnect : kWaiting);
    if (c.click) rig.ui.Click(*c.click);
    const std::size_t opens = rig.ports.Opens().size();
    rig.ports.PlugDevice(Adapter(), later);
    const double until = rig.pump.Timer() + 20.0;
    while (rig.pump.Timer() < until) rig.pump.ProcessSystemEvents();
    EXPECT_EQ(rig.ports.Opens().size(), opens) << "nothing opened by itself";
    EXPECT_TRUE(later.FrameLog().empty());
    if (c.status != nullptr) {
      EXPECT_EQ(rig.ui.StatusLine(), c.status);
    }
  }
}

}  // namespace
}  // namespace kvor::program
