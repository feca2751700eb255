/*
 * Exercises the line checks against a simulated sensor: the dummy frame, which expects no answer,
 * the echo check, the measurement-based line check and the raw read. The fixture opens the port,
 * which also installs the receive handler, and the tests then inject faults, call one check and
 * compare its return value with the status line, the stored reply and the elapsed time. The raw
 * read is the exception to the handler path: the handler has to be removed before the request and
 * installed again afterwards.
 */
#include "com232/link_check.h"

#include <gtest/gtest.h>

#include "com232/port_setup.h"
#include "com232/receive.h"
#include "support/rig.h"

namespace kvor::com232 {
namespace {

using test::LinkFixture;

class LinkCheck : public LinkFixture {
 protected:
  // Opens port 1 at rate index 1, which is 19200. A failed assertion in SetUp keeps the test body
  // from running on a closed port.
  void SetUp() override { ASSERT_EQ(OpenSerialPort(app, 1, 1), 0); }
};

TEST_F(LinkCheck, DummyFrameIsHeaderAndZerosWithoutWaitingForAReply) {
  // A non-zero pattern in every word makes the clearing visible; zeros left from the start would
  // prove nothing.
  app.Line.FrameData.fill(0x1234);
  EXPECT_EQ(SendDummyFrame(app, 1), 1);
  EXPECT_EQ(ui.StatusLine(), "Writing RS-232 dummy frame ok!");
  EXPECT_EQ(app.Line.FrameData[15], 0) << "FrameData is cleared first";
  // Gives the written bytes time to reach the sensor before its log is read, since SendDummyFrame
  // itself does not wait.
  pump.Delay(0.1);
  ASSERT_EQ(sensor.FrameLog().size(), 1u);
  std::array<std::uint8_t, 36> expected{};
  // The frame begins with the bytes 00 55, and the other 34 of its 36 bytes stay zero.
  expected[1] = 0x55;
  EXPECT_EQ(sensor.FrameLog()[0].bytes, expected);
}

TEST_F(LinkCheck, ShortDummyWriteIsReported) {
  // The port takes only 20 of the frame's 36 bytes, so the write falls short.
  ports.LimitWrites(1, 20);
  EXPECT_EQ(SendDummyFrame(app, 1), 0);
  EXPECT_EQ(ui.StatusLine(), "Error transmit dummy frame!");
}

TEST_F(LinkCheck, EchoCheckPassesOnAnAnsweringSensorAndCarriesPara0) {
  EXPECT_EQ(EchoCheck(app, 1), 1);
  EXPECT_EQ(app.StatusText, "Echo Check - Line Ok!");
  EXPECT_EQ(ui.StatusLine(), "Echo Check - Line Ok!");
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), "Echo Check - Line Ok!");
  // Exactly one reply, with code 5, shows that the check made one exchange.
  ASSERT_EQ(ReceivedCodes(), std::vector<int>{5});
  // The echo request carries para0 of the active (layout A) set: Power first.
  EXPECT_EQ(sensor.FrameLog()[0].DataWord(0), app.Params.A.Get(wire::Field::Power));
}

TEST_F(LinkCheck, EchoCheckRefusesAReplyWithoutSyncWord) {
  sensor.AddFault({1, sim::FaultKind::Garble});
  EXPECT_EQ(EchoCheck(app, 1), 0);
  EXPECT_EQ(ui.StatusLine(), "read error - not sync byte 0xAA!");
}

TEST_F(LinkCheck, EchoCheckTakesTheSyncWordInTheSecondPositionToo) {
  // Two stray bytes ahead of the reply shift its sync word into bytes 2-3.
  sensor.AddFault({1, sim::FaultKind::Prefix, 0.0, 2});
  EXPECT_EQ(EchoCheck(app, 1), 1);
  // Two stray bytes fill one 16-bit word, so the sync word moves from index 0 to index 1.
  EXPECT_NE(app.Line.FrameData[0], wire::kSyncWord);
  EXPECT_EQ(app.Line.FrameData[1], wire::kSyncWord);
  EXPECT_EQ(ui.StatusLine(), "Echo Check - Line Ok!");
}

TEST_F(LinkCheck, EchoCheckRefusesASyncWordFurtherOn) {
  // Four stray bytes move the sync word to index 2, one past the two positions that are accepted.
  sensor.AddFault({1, sim::FaultKind::Prefix, 0.0, 4});
  EXPECT_EQ(EchoCheck(app, 1), 0);
  EXPECT_EQ(ui.StatusLine(), "read error - not sync byte 0xAA!");
}

TEST_F(LinkCheck, MeasurementReplyToTheEchoGivesZeroAndKeepsTheStatusText) {
  app::SetStatusText(app, "before");
  sensor.AddFault({1, sim::FaultKind::WrongCode, 0.0, 0, wire::cmd::kMeasure});
  EXPECT_EQ(EchoCheck(app, 1), 0);
  EXPECT_EQ(app.StatusText, "before");
  // A missing sync word also gives 0, but here the frame was decoded: the reply code is 8, that of
  // a measurement, and no new status text was set.
  EXPECT_EQ(app.Line.ReplyCode, 8);
}

TEST_F(LinkCheck, EchoCheckTimesOutOnASilentSensor) {
  sensor.SetSilent(true);
  const double start = pump.Timer();
  EXPECT_EQ(EchoCheck(app, 1), -1);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), "Timeout-RS-232...");
  // The two bounds pin the wait to between 1.5 and 1.51 s, so neither an early return nor a second
  // attempt would pass.
  EXPECT_GT(pump.Timer() - start, 1.5);
  EXPECT_LT(pump.Timer() - start, 1.51);
}

TEST_F(LinkCheck, CheckLineShowsLineOkAtOnceAndTimeoutOneAndAHalfSecondsLater) {
  sensor.SetSilent(true);
  app::SetStatusText(app, "kept");
  // Set to Running first, so that Stopped at the end can only come from the time-out.
  app.StopFlag = app::StopState::Running;
  const double start = pump.Timer();
  EXPECT_EQ(CheckLine(app), 0);
  const auto& history = ui.StatusHistory();
  // Guards the index size() - 2 below, which would wrap around on a shorter history.
  ASSERT_GE(history.size(), 2u);
  // "Line Ok!" is shown before the reply is known, and the time-out text then replaces it, so the
  // order of the last two entries matters.
  EXPECT_EQ(history[history.size() - 2], "Line Ok!");
  EXPECT_EQ(history.back(), "Timeout RS232-Line!");
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_EQ(app.StatusText, "kept");
  EXPECT_NEAR(pump.Timer() - start, 1.5, 0.01);
}

TEST_F(LinkCheck, CheckLineReturnsTheMeasurementReply) {
  // Success returns the reply's code, 8, and not 1 as EchoCheck does.
  EXPECT_EQ(CheckLine(app), 8);
  EXPECT_EQ(app.Line.FrameReady, 1);
  EXPECT_EQ(ui.StatusLine(), "Line Ok!");
  EXPECT_EQ(ReceivedCodes(), std::vector<int>{8});
}

TEST_F(LinkCheck, TwoRepliesWaitingAtOnceDecodeTheFirstAndDropTheRest) {
  // Two requests leave back to back and both replies arrive before events are processed.
  wire::FrameWords none{};
  wire::BuildCommandFrame(wire::cmd::kGetRam, 0, none, app.Line.TxBuffer);
  ports.Write(1, app.Line.TxBuffer.data(), 36);
  wire::BuildCommandFrame(wire::cmd::kMeasure, 0, none, app.Line.TxBuffer);
  ports.Write(1, app.Line.TxBuffer.data(), 36);
  pump.Delay(0.2);
  // Cleared after the wait, so the 1 seen below can only come from the event processing that
  // follows.
  app.Line.ReplyCode = 0;
  pump.ProcessSystemEvents();
  EXPECT_EQ(app.Line.ReplyCode, 1) << "the parameter reply came first";
  EXPECT_EQ(app.Line.FrameData[0], sensor.Ram()[0][0]);
  // The second reply was taken out of the queue as well, though only the first was decoded, and
  // one notification covered both.
  EXPECT_EQ(ports.BytesWaiting(1), 0);
  EXPECT_EQ(ports.NotificationsDelivered(), 1);
}

TEST_F(LinkCheck, RawReadSeesNoNotificationAndReadsTheWholeBlock) {
  // The handler has to go before the request is written; otherwise it could take the reply's bytes
  // and leave none for the raw read.
  RemoveReceiveHandler(app, 1);
  app.Line.ReplyCode = 0;
  wire::FrameWords none{};
  wire::BuildCommandFrame(wire::cmd::kFirmwareInfo, 0, none, app.Line.TxBuffer);
  ports.Write(1, app.Line.TxBuffer.data(), 36);
  const int waiting = PollInputQueue(app, 1, 72, pump.Timer());
  EXPECT_GE(waiting, 72);
  EXPECT_EQ(ReadWaitingBytes(app, 1, waiting), waiting);
  InstallReceiveHandler(app, 1);
  EXPECT_EQ(app.Line.ReplyCode, 0) << "raw bytes must not reach the receive handler";
  // Takes the first eight bytes by length, so the text needs no terminating zero in the buffer.
  const std::string text(reinterpret_cast<const char*>(app.Line.RxBuffer.data()), 8);
  EXPECT_EQ(text, "K-VOR-MZ");

  EXPECT_EQ(EchoCheck(app, 1), 1) << "the handler works again after the raw read";
}

TEST_F(LinkCheck, RawReadGivesUpAfterTheTimeout) {
  sensor.SetSilent(true);
  RemoveReceiveHandler(app, 1);
  const double start = pump.Timer();
  // The caller passes the start time, from which the time-out is counted; 0 means that nothing
  // came.
  EXPECT_EQ(PollInputQueue(app, 1, 128, start), 0);
  EXPECT_GT(pump.Timer() - start, 1.5);
}

TEST_F(LinkCheck, AVanishedSensorGivesTimeoutsNotCrashes) {
  sensor.Vanish();
  // The loss shows differently in each call: 0 for the failed write, -1 for the echo's time-out
  // and 0 for the line check.
  EXPECT_EQ(SendDummyFrame(app, 1), 0);
  EXPECT_EQ(EchoCheck(app, 1), -1);
  EXPECT_EQ(CheckLine(app), 0);
}

}  // namespace
}  // namespace kvor::com232
