// The connection dialog and the baud-rate change, against the simulated sensor.
#include "program/connect_dialog.h"

#include <gtest/gtest.h>

#include "com232/link_check.h"
#include "gui/ring_items.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "support/rig.h"

namespace kvor::program {
namespace {

using gui::Ctl;
using gui::Event;
using gui::Panel;

// Each test begins with a finished startup: the simulated sensor is connected on COM port 1 at
// baud index 1, and that is the state Discard returns to. Events are handed straight to Dispatch,
// so a test first sets a control's value itself and then sends the event that makes the program
// read it.
class ConnectDialog : public test::LinkFixture {
 protected:
  void SetUp() override {
    program::Startup(app);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog test runs on a
    // link that never came up.
    ASSERT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText);
  }
  // Both events go out, the click first, so a test need not know which of them a button's handler
  // answers.
  void Press(Ctl button) {
    program::Dispatch(app, button, Event::LeftClick);
    program::Dispatch(app, button, Event::Commit);
  }
  void Open() {
    ui.SetInt(Ctl::MainConnect, 1);  // the toolkit presses the toggle
    Press(Ctl::MainConnect);
  }
};

TEST_F(ConnectDialog, TheToggleOpensTheDialogAndCannotBeReleasedByClicking) {
  Open();
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_TRUE(ui.IsDimmed(Ctl::ConnectAccept));
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectDiscard));
  // The toolkit has already flipped the toggle to 0 when the handler runs, so the handler has to
  // write the 1 back for the button to stay pressed while the dialog is open.
  ui.SetInt(Ctl::MainConnect, 0);  // the operator clicks the pressed toggle
  Press(Ctl::MainConnect);
  EXPECT_EQ(ui.GetInt(Ctl::MainConnect), 1);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Connect));
}

TEST_F(ConnectDialog, ChoosingTcpIpShowsItsFieldsAndDialsNothing) {
  Open();
  // Startup has already opened a port, so the test compares against this count instead of
  // expecting zero.
  const std::size_t opens = ports.Opens().size();
  sensor.ClearFrameLog();
  ui.SetInt(Ctl::ConnectCommType, 1);
  program::Dispatch(app, Ctl::ConnectCommType, Event::Commit);
  EXPECT_FALSE(ui.IsVisible(Ctl::ConnectComPort));
  EXPECT_TRUE(ui.IsVisible(Ctl::ConnectIpAddress));
  EXPECT_TRUE(ui.IsVisible(Ctl::ConnectTcpPort));
  EXPECT_FALSE(ui.IsVisible(Ctl::ConnectBaudRate));
  EXPECT_FALSE(ui.IsVisible(Ctl::ConnectChangeBaudRate));
  EXPECT_EQ(ports.Opens().size(), opens) << "only Try to connect and Accept dial";
  EXPECT_TRUE(sensor.FrameLog().empty());
  EXPECT_TRUE(ports.IsOpen(1)) << "the serial link is left alone";
}

TEST_F(ConnectDialog, TryToConnectOverTcpReachesTheDeviceServerAndTheNextStartGoesThereToo) {
  // A model of its own, with its own frame log, shows which of the two sensors the program really
  // talked to.
  sim::SensorModel served;
  ports.AttachNetwork("127.0.0.1", 5000, served);
  Open();
  ui.SetInt(Ctl::ConnectCommType, 1);
  program::Dispatch(app, Ctl::ConnectCommType, Event::Commit);
  ui.SetText(Ctl::ConnectIpAddress, "127.0.0.1");
  ui.SetText(Ctl::ConnectTcpPort, "5000");
  // The log still holds the exchange from startup, which would hide whether this connection
  // attempt touched the serial sensor.
  sensor.ClearFrameLog();
  Press(Ctl::ConnectTryToConnect);
  EXPECT_FALSE(served.FrameLog().empty());
  EXPECT_TRUE(sensor.FrameLog().empty()) << "nothing goes to the serial sensor";
  EXPECT_EQ(ui.StatusLine(), served.GetIdentity().firmwareText);
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectAccept));
  Press(Ctl::ConnectAccept);

  test::Rig next;
  // The program directory is all the two runs share, so whatever the second one remembers was read
  // from files there. It must be set before Startup, which loads the settings.
  next.app.Files.ProgramDir = app.Files.ProgramDir;
  // A fresh model starts with an empty log, so any frame in it comes from the second start.
  sim::SensorModel again;
  next.ports.AttachNetwork("127.0.0.1", 5000, again);
  program::Startup(next.app);
  EXPECT_EQ(next.app.Link.CommType, 1);
  EXPECT_EQ(next.ui.GetText(Ctl::ConnectIpAddress), "127.0.0.1");
  EXPECT_EQ(next.ui.GetText(Ctl::ConnectTcpPort), "5000");
  EXPECT_FALSE(again.FrameLog().empty()) << "the remembered device server was dialled";
  EXPECT_EQ(next.ui.StatusLine(), again.GetIdentity().firmwareText);
}

// Connected through a device server, the operator switches the dialog back to RS-232: the baud
// button shows again, but the open link is still the server's, whose serial side would stay at
// the old rate. The change is refused and nothing is sent.
TEST_F(ConnectDialog, NoBaudChangeGoesThroughADeviceServer) {
  sim::SensorModel served;
  ports.AttachNetwork("127.0.0.1", 5000, served);
  Open();
  ui.SetInt(Ctl::ConnectCommType, 1);
  program::Dispatch(app, Ctl::ConnectCommType, Event::Commit);
  ui.SetText(Ctl::ConnectIpAddress, "127.0.0.1");
  ui.SetText(Ctl::ConnectTcpPort, "5000");
  Press(Ctl::ConnectTryToConnect);
  ASSERT_EQ(ui.StatusLine(), served.GetIdentity().firmwareText);
  ui.SetInt(Ctl::ConnectCommType, 0);
  program::Dispatch(app, Ctl::ConnectCommType, Event::Commit);
  // The refusal is only worth testing if the operator can reach the button, so a hidden one ends
  // the test here.
  ASSERT_TRUE(ui.IsVisible(Ctl::ConnectChangeBaudRate));
  // Connecting has already left frames in this log; after clearing, a single forwarded byte
  // sequence would show.
  served.ClearFrameLog();
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  EXPECT_TRUE(served.FrameLog().empty());
  EXPECT_EQ(served.BaudIndex(), 1);
  EXPECT_EQ(ui.StatusLine(), "Baudrate-change refused: set the speed on the device server!");
}

TEST_F(ConnectDialog, ARefusedTcpConnectionSaysWhyAndDiscardGoesBackToTheSerialPort) {
  Open();
  ui.SetInt(Ctl::ConnectCommType, 1);
  program::Dispatch(app, Ctl::ConnectCommType, Event::Commit);
  ui.SetText(Ctl::ConnectIpAddress, "127.0.0.1");
  // No device server is attached at port 5001, so the dial is refused. Unlike a failed serial
  // open, the message names the address and port.
  ui.SetText(Ctl::ConnectTcpPort, "5001");
  Press(Ctl::ConnectTryToConnect);
  EXPECT_EQ(ui.StatusLine(), "Cannot open port: connection refused by 127.0.0.1:5001");
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), ui.StatusLine());
  EXPECT_TRUE(ui.IsDimmed(Ctl::ConnectAccept));
  Press(Ctl::ConnectDiscard);
  // Discard has to restore the kind of connection as well as the port, or the next exchange would
  // dial the server again.
  EXPECT_EQ(app.Link.CommType, 0);
  EXPECT_TRUE(ports.IsOpen(1));
  EXPECT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText);
}

TEST_F(ConnectDialog, AFailedConnectDimsAcceptAndDiscardGoesBackToTheSavedPort) {
  Open();
  ui.SetInt(Ctl::ConnectComPort, 9);
  Press(Ctl::ConnectTryToConnect);
  EXPECT_EQ(ui.StatusLine(), "Cannot open port");
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), "Cannot open port");
  EXPECT_TRUE(ui.IsDimmed(Ctl::ConnectAccept));
  // Neither 9 nor 11 has a sensor attached. If every try stored the port before it as the one to
  // return to, this second try would store 9, and Discard would end there instead of on 1.
  ui.SetInt(Ctl::ConnectComPort, 11);
  Press(Ctl::ConnectTryToConnect);  // a second failed try must not become the saved port

  Press(Ctl::ConnectDiscard);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 1);
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_EQ(ui.GetInt(Ctl::MainConnect), 0);
  EXPECT_TRUE(ports.IsOpen(1)) << "discard reopens the port it goes back to";
  EXPECT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText);
}

TEST_F(ConnectDialog, DiscardAfterTryingAPortWithoutASensorGoesBackToTheFirstPort) {
  sim::SensorModel silent;
  silent.SetSilent(true);
  ports.Attach(7, silent);
  Open();
  ui.SetInt(Ctl::ConnectComPort, 7);
  Press(Ctl::ConnectTryToConnect);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
  // Accept depends on whether the port opened, not on whether a sensor answered, so a timeout
  // still leaves it enabled.
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectAccept)) << "the port itself opened";
  Press(Ctl::ConnectDiscard);
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 1);
  EXPECT_FALSE(ports.IsOpen(7));
  EXPECT_TRUE(ports.IsOpen(1));
  EXPECT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText);
}

TEST_F(ConnectDialog, ASuccessfulConnectEnablesAcceptWhichWritesTheSettings) {
  sim::SensorModel second;
  ports.Attach(7, second);
  Open();
  ui.SetInt(Ctl::ConnectComPort, 7);
  ui.SetInt(Ctl::ConnectBaudRate, 1);
  Press(Ctl::ConnectTryToConnect);
  EXPECT_FALSE(ui.IsDimmed(Ctl::ConnectAccept));
  // The program holds one link at a time: moving to port 7 closes port 1.
  EXPECT_FALSE(ports.IsOpen(1));
  EXPECT_TRUE(ports.IsOpen(7));
  EXPECT_FALSE(second.FrameLog().empty());
  Press(Ctl::ConnectAccept);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_EQ(app.Link.ComPort, 7);
  ASSERT_TRUE(std::filesystem::exists(app.Files.SettingsPath));

  // The next start opens the accepted port.
  test::Rig next;
  next.app.Files.ProgramDir = app.Files.ProgramDir;
  next.ports.Attach(7, second);
  program::Startup(next.app);
  // Looking at the first open shows that the second start went directly to port 7 without trying
  // the default port before it.
  EXPECT_EQ(next.ports.Opens().front().port, 7);
}

// Accept stores the settings; when they cannot be stored the operator must know, since the next
// start would open the old port.
TEST_F(ConnectDialog, AcceptThatCannotStoreTheSettingsSaysSo) {
  // The directory "gone" does not exist, so the write fails. The path is replaced after Startup,
  // which has by then loaded the settings.
  app.Files.SettingsPath = app.Files.ProgramDir / "gone" / "MZ-Vediv.ini";
  Open();
  // Accept is still dimmed here because nothing was tried, but Press goes through Dispatch, which
  // delivers the event all the same.
  Press(Ctl::ConnectAccept);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_EQ(ui.StatusLine(), "Settings not saved: no such file or directory");
}

TEST_F(ConnectDialog, ButtonsShowTheirHelpInTheDialogsBox) {
  // Fixed bounds make the expected position independent of the panel's layout: from 500 and 400
  // the help box lands at 300 and 335, which is 200 and 65 less.
  ui.State(Ctl::ConnectDiscard).bounds = {500, 400, 90, 30};
  ui.SetVisible(Ctl::ConnectHelp, false);
  program::Dispatch(app, Ctl::ConnectDiscard, Event::RightClick);
  EXPECT_TRUE(ui.IsVisible(Ctl::ConnectHelp));
  EXPECT_EQ(ui.Bounds(Ctl::ConnectHelp).left, 300);
  EXPECT_EQ(ui.Bounds(Ctl::ConnectHelp).top, 335);
  EXPECT_EQ(ui.GetText(Ctl::ConnectHelp),
            "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate "
            "and com port number.");
}

TEST_F(ConnectDialog, BaudChangeIsAcknowledgedAtTheOldRateThenThePortReopens) {
  Open();
  sensor.ClearFrameLog();
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  // Exactly one frame: when the acknowledgement arrives, no extra echo is needed to confirm the
  // new rate. The assertion also guards the index on the next line.
  ASSERT_EQ(sensor.FrameLog().size(), 1u);
  // This refers into the log, so it is compared before the echo check further down sends more
  // frames.
  const auto& frame = sensor.FrameLog()[0];
  std::array<std::uint8_t, 36> expected{};
  expected[1] = 0x55;
  expected[3] = 0xBE;
  // Byte 5 carries the baud index chosen above, 4, which stands for 115200. Every byte not set
  // here must be zero.
  expected[5] = 0x04;
  EXPECT_EQ(frame.bytes, expected);
  EXPECT_EQ(ui.StatusLine(), "Baudrate-change OK!");
  EXPECT_EQ(ports.BaudOf(1), 115200);
  EXPECT_EQ(sensor.BaudIndex(), 4);
  EXPECT_EQ(com232::EchoCheck(app, 1), 1) << "the next exchange runs at the new rate";

  // The sensor keeps its new rate, so discarding the dialog keeps it too.
  Press(Ctl::ConnectDiscard);
  // The changed port is also the one Discard returns to, so its stored rate has to move along with
  // the sensor. Going back to index 1 would lose the link.
  EXPECT_EQ(app.Link.BaudIndex, 4);
  EXPECT_EQ(ui.GetInt(Ctl::ConnectBaudRate), 4);
  EXPECT_EQ(ports.BaudOf(1), 115200);
}

TEST_F(ConnectDialog, ABaudChangeSentToAnotherPortTimesOutAndKeepsTheOpenPort) {
  Open();
  // Only the field changes; without a connection attempt the open link stays on port 1. The values
  // in the dialog must not reach the link settings until the change succeeds.
  ui.SetInt(Ctl::ConnectComPort, 5);
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  EXPECT_EQ(ui.StatusLine(), "Timeout: changing RS-232-baudrate...");
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(app.Link.BaudIndex, 1);
  EXPECT_EQ(com232::EchoCheck(app, app.Link.ComPort), 1);
}

// Trying a second sensor and changing its rate must not change the rate discard goes back to: the
// first sensor still talks at its own.
TEST_F(ConnectDialog, DiscardAfterABaudChangeOnATriedPortTalksToTheOldSensorAtItsRate) {
  sim::SensorModel second;
  ports.Attach(7, second);
  Open();
  ui.SetInt(Ctl::ConnectComPort, 7);
  Press(Ctl::ConnectTryToConnect);
  ASSERT_TRUE(ports.IsOpen(7));
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  ASSERT_EQ(second.BaudIndex(), 4);

  // Here the rate was changed on port 7, while the state to return to is port 1 at index 1. So
  // 19200 comes back, although the second sensor stays at index 4.
  Press(Ctl::ConnectDiscard);
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(app.Link.BaudIndex, 1);
  EXPECT_EQ(ports.BaudOf(1), 19200);
  EXPECT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText) << "the old sensor answers";
  EXPECT_EQ(com232::EchoCheck(app, app.Link.ComPort), 1);
}

// Going back to an old port whose sensor has gone silent reports it; it does not reopen the
// dialog the operator just left.
TEST_F(ConnectDialog, DiscardBackToASilentPortReportsItAndLeavesTheDialogClosed) {
  sim::SensorModel second;
  ports.Attach(7, second);
  Open();
  ui.SetInt(Ctl::ConnectComPort, 7);
  Press(Ctl::ConnectTryToConnect);
  // Silenced only now, because startup needed its answer and the connection to port 7 had to
  // succeed first. Discard is thus the first to meet the silence.
  sensor.SetSilent(true);
  Press(Ctl::ConnectDiscard);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  EXPECT_EQ(ui.GetInt(Ctl::MainConnect), 0);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
  // The port stays open even though nobody answers; only the controls that need a sensor are
  // dimmed.
  EXPECT_TRUE(ports.IsOpen(1));
  EXPECT_TRUE(ui.IsDimmed(Ctl::MainRun)) << "no sensor answers on the port";
}

// The sensor took the request and switched, but its acknowledgement was lost on the line: an echo
// at the new rate finds it there, and the port follows.
TEST_F(ConnectDialog, ALostBaudAcknowledgementIsFoundOutAtTheNewRate) {
  Open();
  sensor.AddFault({1, sim::FaultKind::Drop});
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  EXPECT_EQ(ui.StatusLine(), "Baudrate-change OK!");
  EXPECT_EQ(sensor.BaudIndex(), 4);
  EXPECT_EQ(ports.BaudOf(1), 115200);
  EXPECT_EQ(app.Link.BaudIndex, 4);
  EXPECT_EQ(com232::EchoCheck(app, 1), 1);
}

// In contrast to a lost acknowledgement, one delayed by 2.0 ends in a timeout: the port stays at
// 19200 and the stored index at 1, so the two still agree with each other.
TEST_F(ConnectDialog, ALateBaudAcknowledgementKeepsTheOldRate) {
  Open();
  sensor.AddFault({1, sim::FaultKind::Delay, 2.0});
  ui.SetInt(Ctl::ConnectBaudRate, 4);
  Press(Ctl::ConnectChangeBaudRate);
  EXPECT_EQ(ui.StatusLine(), "Timeout: changing RS-232-baudrate...");
  EXPECT_EQ(ports.BaudOf(1), 19200);
  EXPECT_EQ(app.Link.BaudIndex, 1);
}

}  // namespace
}  // namespace kvor::program
