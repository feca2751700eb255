// The line between PC and sensor: when bytes arrive, how requests are found in the byte
// stream, and what a mismatched baud rate does.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

constexpr double kAnswerTime = 0.002;
constexpr double kTiny = 1e-9;

TEST(SensorLine, ReplyArrivesAfterRequestLineTimePlusAnswerTimePlusReplyLineTime) {
  SensorModel sensor;  // 19200 baud, 2 ms answer time
  const RequestBytes echo = Request(5, 0, {0x1234});
  const double sent = 2.0;
  sensor.Receive(echo.data(), echo.size(), sent, kBaud19200);

  const double requestDone = sent + 36 * kByte19200;
  const double firstByte = requestDone + kAnswerTime + kByte19200;
  const double lastByte = requestDone + kAnswerTime + 36 * kByte19200;
  ASSERT_EQ(sensor.FrameLog().size(), 1u);
  EXPECT_NEAR(sensor.FrameLog()[0].time, requestDone, kTiny);
  EXPECT_NEAR(sensor.NextDueTime(), firstByte, kTiny);

  Bytes out;
  sensor.TakeDue(firstByte - 1e-6, kBaud19200, out);
  EXPECT_TRUE(out.empty());
  sensor.TakeDue(lastByte - 1e-6, kBaud19200, out);
  EXPECT_EQ(out.size(), 35u);
  sensor.TakeDue(lastByte + kTiny, kBaud19200, out);
  EXPECT_EQ(out.size(), 36u);
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));
}

TEST(SensorLine, AnswerTimeComesFromTheIdentity) {
  Identity id;
  id.answerTime = 0.010;
  SensorModel sensor(id);
  const RequestBytes echo = Request(5);
  sensor.Receive(echo.data(), echo.size(), 0.0, kBaud19200);
  EXPECT_NEAR(sensor.NextDueTime(), 36 * kByte19200 + 0.010 + kByte19200, kTiny);
}

TEST(SensorLine, BytesWrittenWhileTheLineIsBusyFollowTheEarlierOnes) {
  SensorModel sensor;
  const RequestBytes echo = Request(5, 0, {7});
  // Two writes at the same moment: the second half waits for the first on the wire.
  sensor.Receive(echo.data(), 20, 0.0, kBaud19200);
  sensor.Receive(echo.data() + 20, 16, 0.0, kBaud19200);
  ASSERT_EQ(sensor.FrameLog().size(), 1u);
  EXPECT_NEAR(sensor.FrameLog()[0].time, 36 * kByte19200, kTiny);
  EXPECT_EQ(sensor.FrameLog()[0].bytes, echo);
}

TEST(SensorLine, ReplyWaitsUntilTheOneBeforeItHasLeft) {
  SensorModel sensor;
  const RequestBytes video = Request(9, 0);
  const RequestBytes echo = Request(5, 2);
  Bytes both(video.begin(), video.end());
  both.insert(both.end(), echo.begin(), echo.end());
  sensor.Receive(both.data(), both.size(), 0.0, kBaud19200);

  // The echo is ready while the 128-byte video block is still on the line; it follows it.
  const Received r = Collect(sensor, 1.0);
  ASSERT_EQ(r.bytes.size(), 128u + 36u);
  EXPECT_EQ(WordAt(r.bytes, 128 + 2), 5);
  EXPECT_EQ(WordAt(r.bytes, 128 + 4), 2);
  EXPECT_NEAR(r.lastByteAt, 36 * kByte19200 + kAnswerTime + (128 + 36) * kByte19200, kTiny);
}

TEST(SensorLine, FrameSyncSkipsGarbageBeforeTheStartBytes) {
  const std::vector<Bytes> garbage = {
      {0x12, 0x34}, {0x55}, {0x00}, {0x00, 0x00}, {0x00, 0x12, 0x55}, {0xAA, 0x55, 0x00}};
  const RequestBytes echo = Request(5, 0, {0xBEEF});
  for (const Bytes& prefix : garbage) {
    SCOPED_TRACE(::testing::PrintToString(prefix));
    SensorModel sensor;
    Bytes stream = prefix;
    stream.insert(stream.end(), echo.begin(), echo.end());
    sensor.Receive(stream.data(), stream.size(), 0.0, kBaud19200);

    ASSERT_EQ(sensor.FrameLog().size(), 1u);
    EXPECT_EQ(sensor.FrameLog()[0].bytes, echo);
    const Received r = Collect(sensor, 1.0);
    ASSERT_EQ(r.bytes.size(), 36u);
    EXPECT_EQ(DataWord(r.bytes, 0), 0xBEEF);
  }
}

TEST(SensorLine, PartialFrameIsGivenUpAfterFiftyMillisecondsOfSilence) {
  struct Case {
    double gap;
    bool completes;
  };
  for (const Case c : {Case{0.02, true}, Case{0.2, false}}) {
    SCOPED_TRACE(c.gap);
    SensorModel sensor;
    const RequestBytes first = Request(5, 0, {0x1111, 0x2222});
    const RequestBytes second = Request(5, 9);
    sensor.Receive(first.data(), 10, 0.0, kBaud19200);
    sensor.Receive(first.data() + 10, 26, 10 * kByte19200 + c.gap, kBaud19200);
    sensor.Receive(second.data(), second.size(), 1.0, kBaud19200);

    const auto& log = sensor.FrameLog();
    ASSERT_EQ(log.size(), c.completes ? 2u : 1u);
    EXPECT_EQ(log.back().bytes, second);
    if (c.completes) {
      EXPECT_EQ(log.front().bytes, first);
    }
  }
}

TEST(SensorLine, BytesAtAnotherBaudRateAreNotHeard) {
  SensorModel sensor;  // 19200
  const RequestBytes echo = Request(5);
  sensor.Receive(echo.data(), echo.size(), 0.0, 9600);
  EXPECT_TRUE(sensor.FrameLog().empty());
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));

  // The noise leaves no half frame behind: the next request at the right rate is answered.
  sensor.Receive(echo.data(), echo.size(), 1.0, kBaud19200);
  EXPECT_EQ(sensor.FrameLog().size(), 1u);
  EXPECT_EQ(Collect(sensor, 2.0).bytes.size(), 36u);
}

TEST(SensorLine, ReplyBytesAtAnotherBaudRateAreLostAtThePc) {
  SensorModel sensor;
  const RequestBytes echo = Request(5);
  sensor.Receive(echo.data(), echo.size(), 0.0, kBaud19200);
  const Received r = Collect(sensor, 1.0, 9600);
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));
}

TEST(SensorLine, FrameLogKeepsEveryFrameUntilCleared) {
  SensorModel sensor;
  Link link(sensor);
  link.Ask(Request(0));
  link.Ask(Request(5, 3));
  ASSERT_EQ(sensor.FrameLog().size(), 2u);
  EXPECT_EQ(sensor.FrameLog()[0].Code(), 0);
  EXPECT_EQ(sensor.FrameLog()[1].Code(), 5);
  EXPECT_EQ(sensor.FrameLog()[1].Argument(), 3);
  EXPECT_LT(sensor.FrameLog()[0].time, sensor.FrameLog()[1].time);
  sensor.ClearFrameLog();
  EXPECT_TRUE(sensor.FrameLog().empty());
}

}  // namespace
}  // namespace kvor::sim::test
