// The USB-serial adapter between the sensor's line and the PC: what it holds back, and how long.
#include "sim/usb_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace kvor::sim {
namespace {

constexpr double kLatency = 0.016;

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

TEST(UsbAdapter, HoldsAReplyForTheLatencySinceItsFirstByte) {
  UsbAdapter adapter(kLatency);
  const auto head = Bytes(20, 0);
  const auto tail = Bytes(16, 20);
  adapter.Receive(head.data(), head.size(), 1.000);
  adapter.Receive(tail.data(), tail.size(), 1.002);
  EXPECT_DOUBLE_EQ(adapter.NextDueTime(), 1.000 + kLatency);

  std::vector<std::uint8_t> out;
  adapter.TakeDue(1.000 + kLatency - 1e-6, out);
  EXPECT_TRUE(out.empty());
  adapter.TakeDue(1.000 + kLatency, out);
  EXPECT_EQ(out, Bytes(36, 0));  // all of it, in order, at once
  EXPECT_TRUE(std::isinf(adapter.NextDueTime()));
}

TEST(UsbAdapter, HandsOnEachFullPacketAtOnceAndHoldsTheRest) {
  UsbAdapter adapter(kLatency);
  const auto block = Bytes(164, 0);  // a request's reply and a video block
  adapter.Receive(block.data(), 100, 2.0);
  std::vector<std::uint8_t> out;
  adapter.TakeDue(2.0, out);
  EXPECT_EQ(out, Bytes(62, 0));
  adapter.Receive(block.data() + 100, 64, 2.01);
  adapter.TakeDue(2.01, out);
  EXPECT_EQ(out, Bytes(124, 0));
  // The 40 bytes left over came in at 2.01: they leave a latency after that.
  EXPECT_DOUBLE_EQ(adapter.NextDueTime(), 2.01 + kLatency);
  adapter.TakeDue(2.01 + kLatency - 1e-6, out);
  EXPECT_EQ(out.size(), 124u);
  adapter.TakeDue(2.01 + kLatency, out);
  EXPECT_EQ(out, block);
}

TEST(UsbAdapter, ZeroLatencyPassesBytesStraightOn) {
  UsbAdapter adapter(0.0);
  const auto reply = Bytes(36, 7);
  adapter.Receive(reply.data(), reply.size(), 3.0);
  std::vector<std::uint8_t> out;
  adapter.TakeDue(3.0, out);
  EXPECT_EQ(out, reply);
}

}  // namespace
}  // namespace kvor::sim
