// Changing the sensor's baud rate over the line.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

TEST(SensorBaudChange, AcknowledgesAtTheOldRateAndSwitchesOnceTheAckHasLeft) {
  SensorModel sensor;  // 19200
  const RequestBytes change = Request(190, 4);
  sensor.Receive(change.data(), change.size(), 0.0, kBaud19200);
  const double ackDone = 36 * kByte19200 + 0.002 + 36 * kByte19200;

  // Until the acknowledgement is out the sensor still talks at 19200.
  Bytes out;
  sensor.TakeDue(ackDone - 1e-6, kBaud19200, out);
  EXPECT_EQ(sensor.BaudIndex(), 1);
  sensor.TakeDue(ackDone, kBaud19200, out);
  ASSERT_EQ(out.size(), 36u);
  EXPECT_EQ(WordAt(out, 2), 190);
  EXPECT_EQ(WordAt(out, 4), 4);
  EXPECT_EQ(sensor.Baud(), 115200);
  EXPECT_EQ(sensor.BaudIndex(), 4);
  EXPECT_EQ(sensor.Ram()[1][2], 4);

  // Now only 115200 is heard, and the answer comes at 115200.
  const RequestBytes echo = Request(5, 0x77);
  sensor.Receive(echo.data(), echo.size(), 0.1, kBaud19200);
  EXPECT_EQ(sensor.FrameLog().size(), 1u);
  sensor.Receive(echo.data(), echo.size(), 0.2, 115200);
  EXPECT_EQ(sensor.FrameLog().size(), 2u);
  const Received r = Collect(sensor, 1.0, 115200);
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 4), 0x77);
  EXPECT_NEAR(r.lastByteAt, 0.2 + 72 * 10.0 / 115200 + 0.002, 1e-9);
}

TEST(SensorBaudChange, AckReadAtTheNewRateIsLost) {
  SensorModel sensor;
  const RequestBytes change = Request(190, 4);
  sensor.Receive(change.data(), change.size(), 0.0, kBaud19200);
  // A PC that switched before reading the acknowledgement gets nothing.
  EXPECT_TRUE(Collect(sensor, 1.0, 115200).bytes.empty());
  EXPECT_EQ(sensor.Baud(), 115200);
}

TEST(SensorBaudChange, IndexAboveFourIsAcknowledgedAndTheRateKept) {
  SensorModel sensor;
  Link link(sensor);
  const Received r = link.Ask(Request(190, 5));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 2), 190);
  EXPECT_EQ(sensor.Baud(), kBaud19200);
  EXPECT_EQ(link.Ask(Request(5)).bytes.size(), 36u);
}

TEST(SensorBaudChange, StartsAtTheRateOfItsIdentity) {
  Identity id;
  id.baudIndex = 0;
  SensorModel sensor(id);
  EXPECT_EQ(sensor.Baud(), 9600);
  EXPECT_EQ(sensor.Ram()[1][2], 0);
  Link link(sensor, 9600);
  EXPECT_EQ(link.Ask(Request(5)).bytes.size(), 36u);
}

}  // namespace
}  // namespace kvor::sim::test
