#include "app/wait.h"

#include <gtest/gtest.h>

#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "support/rig.h"

namespace kvor::app {
namespace {

class Wait : public test::LinkFixture {
 protected:
  void SetUp() override { ASSERT_EQ(com232::OpenSerialPort(app, 1, 1), 0); }

  // Delays the next reply so that it is complete at the PC `seconds` after the request left.
  void ReplyAfter(double seconds) {
    const double line = 2 * 36 * sim::ByteTime(19200) + sensor.GetIdentity().answerTime;
    sensor.AddFault({1, sim::FaultKind::Delay, seconds - line});
  }
};

TEST_F(Wait, AReplyAfterOnePointFourSecondsCounts) {
  ReplyAfter(1.4);
  EXPECT_EQ(com232::EchoCheck(app, 1), 1);
}

TEST_F(Wait, AReplyAfterOnePointSixSecondsTimesOutAndIsStillDecodedLater) {
  ReplyAfter(1.6);
  const double start = pump.Timer();
  EXPECT_EQ(com232::EchoCheck(app, 1), -1);
  EXPECT_LT(pump.Timer() - start, 1.6);
  EXPECT_EQ(app.Line.ReplyCode, 0);
  while (pump.Timer() - start < 1.7) pump.ProcessSystemEvents();
  EXPECT_EQ(app.Line.ReplyCode, 1) << "the late reply is decoded when it comes";
}

TEST_F(Wait, ExactlyTheTimeoutStillWaits) {
  // Events every half second: the checks at 0.5, 1.0 and 1.5 s keep waiting, 2.0 s gives up.
  sensor.SetSilent(true);
  pump.SetStep(0.5);
  const double start = pump.Timer();
  EXPECT_FALSE(WaitForReplySince(app, Awaited::Any(), start));
  EXPECT_DOUBLE_EQ(pump.Timer() - start, 2.0);
}

TEST_F(Wait, ConditionsDistinguishReplyKinds) {
  app.Line.ReplyCode = 8;
  EXPECT_TRUE(WaitForReply(app, Awaited::Any()));
  EXPECT_TRUE(WaitForReply(app, Awaited::Code(8)));
  sensor.SetSilent(true);
  EXPECT_FALSE(WaitForReply(app, Awaited::GenericReply())) << "a measurement is no generic reply";
  EXPECT_FALSE(WaitForReply(app, Awaited::InputBytes(1, 1)));
}

}  // namespace
}  // namespace kvor::app
