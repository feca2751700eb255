// External-trigger mode: the sensor sends recorder frames on its own.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

// Splits what arrived into frames and notes when each one was complete.
struct Frames {
  std::vector<Bytes> frames;
  std::vector<double> completed;
};

Frames TakeFramesUntil(SensorModel& sensor, double until) {
  Frames f;
  Bytes pending;
  for (;;) {
    const double due = sensor.NextDueTime();
    if (!(due <= until)) break;
    sensor.TakeDue(due, kBaud19200, pending);
    if (pending.size() >= 36) {
      f.frames.emplace_back(pending.begin(), pending.begin() + 36);
      f.completed.push_back(due);
      pending.erase(pending.begin(), pending.begin() + 36);
    }
  }
  return f;
}

// Writes para1 with its RS-232 mode word set, as the PC does, and takes the acknowledgement.
void SetRs232Mode(SensorModel& sensor, Link& link, std::uint16_t mode) {
  std::array<std::uint16_t, 15> p1 = sensor.Ram()[1];
  p1[1] = mode;
  ASSERT_EQ(link.Ask(RequestWithRecord(1, 1, p1), 0.05).bytes.size(), 36u);
}

TEST(SensorExternalTrigger, SendsARecorderFrameEveryTriggerPeriodInEveryLayout) {
  for (const std::uint16_t sub : {std::uint16_t{317}, std::uint16_t{318}}) {
    for (const std::uint16_t model : {std::uint16_t{37}, std::uint16_t{20020}}) {
      SCOPED_TRACE(::testing::Message() << model << "/" << sub);
      Identity id;
      id.modelCode = model;
      id.subVersion = sub;
      SensorModel sensor(id);
      Link link(sensor);
      SetRs232Mode(sensor, link, 1);

      const Frames f = TakeFramesUntil(sensor, link.Now() + 1.0);
      ASSERT_GE(f.frames.size(), 9u);
      ASSERT_LE(f.frames.size(), 11u);
      for (std::size_t i = 0; i < f.frames.size(); ++i) {
        EXPECT_EQ(WordAt(f.frames[i], 0), 0x00AA);
        EXPECT_EQ(WordAt(f.frames[i], 2), 18);
        EXPECT_EQ(MeasurementWord(f.frames[i], 5), 1);  // edge count
        if (i > 0) {
          EXPECT_NEAR(f.completed[i] - f.completed[i - 1], 0.1, 1e-9);
        }
      }
    }
  }
}

TEST(SensorExternalTrigger, TriggerPeriodCanBeSet) {
  SensorModel sensor;
  sensor.SetTriggerPeriod(0.25);
  Link link(sensor);
  SetRs232Mode(sensor, link, 1);
  const Frames f = TakeFramesUntil(sensor, link.Now() + 1.0);
  ASSERT_EQ(f.frames.size(), 4u);
  EXPECT_NEAR(f.completed[1] - f.completed[0], 0.25, 1e-9);
}

TEST(SensorExternalTrigger, RequestsAreStillAnsweredAndModeZeroEndsTheFrames) {
  SensorModel sensor;
  Link link(sensor);
  SetRs232Mode(sensor, link, 1);
  TakeFramesUntil(sensor, 1.53);  // the frame of the trigger at 1.5 s is in by then

  // Between two triggers an echo is answered in between the recorder frames.
  const RequestBytes echo = Request(5, 0x4242);
  sensor.Receive(echo.data(), echo.size(), 1.53, kBaud19200);
  const Frames between = TakeFramesUntil(sensor, 1.65);
  ASSERT_EQ(between.frames.size(), 2u);
  EXPECT_EQ(WordAt(between.frames[0], 2), 5);
  EXPECT_EQ(WordAt(between.frames[1], 2), 18);

  link.SetNow(1.65);
  SetRs232Mode(sensor, link, 0);
  EXPECT_TRUE(TakeFramesUntil(sensor, 5.0).frames.empty());
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));
}

TEST(SensorExternalTrigger, NoFramesWhileTheSensorIsSilent) {
  SensorModel sensor;
  Link link(sensor);
  SetRs232Mode(sensor, link, 1);
  sensor.SetSilent(true);
  EXPECT_TRUE(TakeFramesUntil(sensor, 3.0).frames.empty());
}

TEST(SensorExternalTrigger, DroppedTriggerFrameLeavesAGap) {
  SensorModel sensor;
  Link link(sensor);
  SetRs232Mode(sensor, link, 1);
  Fault drop;
  drop.replyNumber = 2;
  sensor.AddFault(drop);
  const Frames f = TakeFramesUntil(sensor, link.Now() + 0.5);
  ASSERT_GE(f.frames.size(), 3u);
  EXPECT_NEAR(f.completed[1] - f.completed[0], 0.2, 1e-9);
  EXPECT_NEAR(f.completed[2] - f.completed[1], 0.1, 1e-9);
}

}  // namespace
}  // namespace kvor::sim::test
