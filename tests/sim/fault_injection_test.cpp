// Faults booked against numbered replies, a silent sensor and a vanished one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

constexpr double kAnswerTime = 0.002;

// The echo reply to Request(5, argument) with no data words, written out by hand.
Bytes CleanEcho(std::uint16_t argument) {
  Bytes b(36, 0);
  b[1] = 0xAA;
  b[3] = 0x05;
  b[4] = static_cast<std::uint8_t>(argument >> 8);
  b[5] = static_cast<std::uint8_t>(argument & 0xFF);
  return b;
}

Fault FaultOn(int reply, FaultKind kind) {
  Fault f;
  f.replyNumber = reply;
  f.kind = kind;
  return f;
}

TEST(SensorFaults, EachKindChangesOnlyTheBookedReply) {
  struct Case {
    const char* name;
    Fault fault;
    std::function<Bytes(Bytes)> expected;
    double lateBy;  // beyond the normal arrival of the expected bytes
  };
  Fault drop = FaultOn(2, FaultKind::Drop);
  Fault delay = FaultOn(2, FaultKind::Delay);
  delay.seconds = 0.3;
  Fault truncate = FaultOn(2, FaultKind::Truncate);
  truncate.bytes = 10;
  Fault extend = FaultOn(2, FaultKind::Extend);
  extend.bytes = 5;
  Fault prefix = FaultOn(2, FaultKind::Prefix);
  prefix.bytes = 2;
  Fault garble = FaultOn(2, FaultKind::Garble);
  Fault wrong = FaultOn(2, FaultKind::WrongCode);
  wrong.code = 0x1234;
  Fault wrongWord = FaultOn(2, FaultKind::WrongWord);
  wrongWord.word = 1;
  wrongWord.value = 0x0507;
  const std::vector<Case> cases = {
      {"drop", drop, [](Bytes) { return Bytes{}; }, 0.0},
      {"delay", delay, [](Bytes b) { return b; }, 0.3},
      {"truncate", truncate, [](Bytes b) { return Bytes(b.begin(), b.begin() + 10); }, 0.0},
      {"extend", extend,
       [](Bytes b) {
         b.resize(41, 0xEE);
         return b;
       },
       0.0},
      {"prefix", prefix,
       [](Bytes b) {
         b.insert(b.begin(), {0xEE, 0xEE});
         return b;
       },
       0.0},
      {"garble", garble,
       [](Bytes b) {
         for (auto& x : b) x = static_cast<std::uint8_t>(~x);
         return b;
       },
       0.0},
      {"wrong code", wrong,
       [](Bytes b) {
         b[2] = 0x12;
         b[3] = 0x34;
         return b;
       },
       0.0},
      {"wrong data word", wrongWord,
       [](Bytes b) {
         b[8] = 0x05;
         b[9] = 0x07;
         return b;
       },
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SensorModel sensor;
    sensor.AddFault(c.fault);
    Link link(sensor);
    for (std::uint16_t n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      const double sent = link.Now();
      const Received r = link.Ask(Request(5, n), 1.0);
      const Bytes expected = n == 2 ? c.expected(CleanEcho(n)) : CleanEcho(n);
      EXPECT_EQ(r.bytes, expected);
      if (!expected.empty()) {
        const double late = n == 2 ? c.lateBy : 0.0;
        EXPECT_NEAR(r.lastByteAt,
                    sent + 36 * kByte19200 + kAnswerTime + late +
                        static_cast<double>(expected.size()) * kByte19200,
                    1e-9);
      }
    }
  }
}

TEST(SensorFaults, RawRepliesCanBeCutButHaveNoCodeToReplace) {
  SensorModel sensor;
  Link link(sensor);
  Fault cut = FaultOn(1, FaultKind::Truncate);
  cut.bytes = 40;
  sensor.AddFault(cut);
  EXPECT_EQ(link.Ask(Request(7)).bytes.size(), 40u);

  const Bytes clean = link.Ask(Request(9, 0)).bytes;
  Fault wrong = FaultOn(1, FaultKind::WrongCode);
  wrong.code = 0x1234;
  sensor.AddFault(wrong);
  EXPECT_EQ(link.Ask(Request(9, 0)).bytes, clean);

  Fault extend = FaultOn(1, FaultKind::Extend);
  extend.bytes = 1;
  sensor.AddFault(extend);
  EXPECT_EQ(link.Ask(Request(9, 0)).bytes.size(), 129u);
}

TEST(SensorFaults, ReplyNumbersCountFromWhenTheFaultWasAdded) {
  SensorModel sensor;
  Link link(sensor);
  link.Ask(Request(5, 1));
  link.Ask(Request(5, 2));
  sensor.AddFault(FaultOn(2, FaultKind::Drop));
  link.Ask(Request(0));  // a dummy gets no reply and is not counted
  EXPECT_EQ(link.Ask(Request(5, 3)).bytes.size(), 36u);
  EXPECT_TRUE(link.Ask(Request(5, 4)).bytes.empty());
  EXPECT_EQ(link.Ask(Request(5, 5)).bytes.size(), 36u);
}

TEST(SensorFaults, SilentSensorStillWorksButNothingReachesThePc) {
  SensorModel sensor;
  Link link(sensor);
  sensor.SetSilent(true);
  EXPECT_TRUE(link.Ask(Request(5)).bytes.empty());
  std::array<std::uint16_t, 15> record{};
  record[0] = 777;
  EXPECT_TRUE(link.Ask(RequestWithRecord(1, 0, record)).bytes.empty());
  EXPECT_EQ(sensor.FrameLog().size(), 2u);
  EXPECT_EQ(sensor.Ram()[0][0], 777);
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));

  sensor.SetSilent(false);
  EXPECT_EQ(link.Ask(Request(5)).bytes.size(), 36u);
}

TEST(SensorFaults, ABookedReplyCanSilenceTheSensorOrCloseTheLineForGood) {
  for (const FaultKind kind : {FaultKind::GoSilent, FaultKind::Vanish}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SensorModel sensor;
    Link link(sensor);
    sensor.AddFault(FaultOn(2, kind));
    EXPECT_EQ(link.Ask(Request(5, 1)).bytes.size(), 36u);
    std::array<std::uint16_t, 15> record{};
    record[0] = 4321;
    EXPECT_TRUE(link.Ask(RequestWithRecord(1, 0, record)).bytes.empty());
    EXPECT_TRUE(link.Ask(Request(5, 3)).bytes.empty());
    EXPECT_TRUE(std::isinf(sensor.NextDueTime()));
    // Silenced, the sensor still hears and acts; gone, it heard the request that killed the line
    // and nothing after it.
    EXPECT_EQ(sensor.Ram()[0][0], 4321);
    EXPECT_EQ(sensor.Vanished(), kind == FaultKind::Vanish);
    EXPECT_EQ(sensor.FrameLog().size(), kind == FaultKind::Vanish ? 2u : 3u);
  }
}

// Switched off before its second reply and on again a second later: deaf and dumb in between,
// then answering with the RAM it loaded from EEPROM.
TEST(SensorFaults, APowerCycledSensorIsDarkForItsTimeThenAnswersWithItsEepromValues) {
  SensorModel sensor;
  Link link(sensor);
  Fault cycle = FaultOn(2, FaultKind::PowerCycle);
  cycle.seconds = 1.0;
  sensor.AddFault(cycle);
  std::array<std::uint16_t, 15> record{};
  record[0] = 4321;
  EXPECT_EQ(link.Ask(RequestWithRecord(1, 0, record)).bytes.size(), 36u);  // written to RAM
  EXPECT_EQ(sensor.Ram()[0][0], 4321);
  EXPECT_TRUE(link.Ask(Request(5, 2)).bytes.empty()) << "switched off before this reply";
  EXPECT_TRUE(link.Ask(Request(5, 3), 0.3).bytes.empty()) << "off: the request is not heard";
  EXPECT_EQ(sensor.FrameLog().size(), 2u);
  link.SetNow(link.Now() + 1.0);
  EXPECT_EQ(link.Ask(Request(5, 4)).bytes, CleanEcho(4));
  EXPECT_EQ(sensor.Ram()[0][0], sensor.Eeprom()[0][0]);
  EXPECT_NE(sensor.Ram()[0][0], 4321);
}

TEST(SensorFaults, VanishedSensorNeitherHearsNorSends) {
  SensorModel sensor;
  const RequestBytes echo = Request(5);
  sensor.Receive(echo.data(), echo.size(), 0.0, kBaud19200);
  EXPECT_FALSE(sensor.Vanished());
  sensor.Vanish();  // the reply in flight is lost with the line
  EXPECT_TRUE(sensor.Vanished());
  EXPECT_TRUE(std::isinf(sensor.NextDueTime()));
  Bytes out;
  sensor.TakeDue(10.0, kBaud19200, out);
  EXPECT_TRUE(out.empty());
  sensor.Receive(echo.data(), echo.size(), 11.0, kBaud19200);
  EXPECT_EQ(sensor.FrameLog().size(), 1u);
  sensor.TakeDue(20.0, kBaud19200, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kvor::sim::test
