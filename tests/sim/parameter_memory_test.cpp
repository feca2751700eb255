// The sensor's two parameter records in RAM and EEPROM: their factory contents per layout,
// writes and reads by request, and teach.
#include <gtest/gtest.h>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

using Record15 = std::array<std::uint16_t, 15>;

Identity IdentityOf(std::uint16_t modelCode, std::uint16_t subVersion) {
  Identity id;
  id.modelCode = modelCode;
  id.subVersion = subVersion;
  return id;
}

std::int32_t Pair(const Record15& record, int low) {
  return static_cast<std::int32_t>(record[low] |
                                   (static_cast<std::uint32_t>(record[low + 1]) << 16));
}

Record15 CountingWords(std::uint16_t first) {
  Record15 words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(first + i);
  return words;
}

Record15 DataWords(const Bytes& reply) {
  Record15 words{};
  for (int i = 0; i < 15; ++i) words[i] = DataWord(reply, i);
  return words;
}

TEST(SensorParameters, LayoutFollowsModelCodeThenSubVersion) {
  struct Case {
    std::uint16_t modelCode;
    std::uint16_t subVersion;
    Layout layout;
  };
  for (const Case c :
       {Case{37, 317, Layout::A}, Case{37, 318, Layout::B}, Case{20000, 318, Layout::B},
        Case{20001, 0, Layout::C}, Case{20020, 400, Layout::C}}) {
    SCOPED_TRACE(::testing::Message() << c.modelCode << "/" << c.subVersion);
    EXPECT_EQ(SensorModel(IdentityOf(c.modelCode, c.subVersion)).GetLayout(), c.layout);
  }
}

TEST(SensorParameters, FactoryRecordsOfLayoutsAAndCHoldPixelTeachAndScale) {
  for (const std::uint16_t model : {std::uint16_t{37}, std::uint16_t{20020}}) {
    SCOPED_TRACE(model);
    Identity id = IdentityOf(model, 317);
    id.baudIndex = 3;
    SensorModel sensor(id);
    const auto& ee = sensor.Eeprom();
    EXPECT_EQ(sensor.Ram(), ee);
    EXPECT_GE(ee[0][5], ee[0][4]);  // evaluation window begin..end
    EXPECT_LE(ee[0][5], id.pixelCount);
    EXPECT_GT(ee[0][6], ee[0][4]);  // teach inside the window
    EXPECT_LT(ee[0][6], ee[0][5]);
    EXPECT_GT(ee[0][7], 0);  // tolerances
    EXPECT_GT(ee[0][8], 0);
    EXPECT_EQ(ee[1][1], 0);         // RS-232 mode: PC polls
    EXPECT_EQ(ee[1][2], 3);         // the sensor's own baud index
    EXPECT_GT(Pair(ee[1], 11), 0);  // um-Slope
  }
  // Layout C has its video threshold in word 13 and the integration time in word 14.
  SensorModel kx(IdentityOf(20020, 400));
  const auto& c = kx.Eeprom();
  EXPECT_GE(c[0][13], 10);
  EXPECT_LE(c[0][13], 950);
  EXPECT_GE(c[0][14], 10);
  EXPECT_LE(c[0][14], 20000);
}

TEST(SensorParameters, FactoryRecordOfLayoutBHoldsMicrometreTeachInsideTheMeasuringRange) {
  SensorModel sensor(IdentityOf(37, 318));
  const auto& p0 = sensor.Eeprom()[0];
  const auto& info = sensor.Flash()[1];
  const std::int32_t span = static_cast<std::int32_t>(info[10] | (info[11] << 16));
  const std::int32_t start = static_cast<std::int32_t>(info[12] | (info[13] << 16));
  const std::int32_t teach = Pair(p0, 8);
  EXPECT_GT(teach, start);
  EXPECT_LT(teach, start + span);
  EXPECT_GT(Pair(p0, 10), 0);
  EXPECT_GT(Pair(p0, 12), 0);
  EXPECT_LT(Pair(p0, 10), span / 2);
  EXPECT_GE(p0[14], 10);  // video threshold
  EXPECT_LE(p0[14], 950);
  EXPECT_EQ(sensor.Ram(), sensor.Eeprom());
}

TEST(SensorParameters, WriteGoesToTheAddressedMemoryOnly) {
  struct Case {
    std::uint16_t write, readSame, readOther;
  };
  for (const Case c : {Case{1, 2, 4}, Case{3, 4, 2}}) {
    for (const std::uint16_t which : {std::uint16_t{0}, std::uint16_t{1}}) {
      SCOPED_TRACE(::testing::Message() << "code " << c.write << " para" << which);
      SensorModel sensor;
      Link link(sensor);
      const Record15 before = sensor.Eeprom()[which];
      const Record15 written = CountingWords(static_cast<std::uint16_t>(0x1000 * (which + 1)));

      const Received ack = link.Ask(RequestWithRecord(c.write, which, written));
      ASSERT_EQ(ack.bytes.size(), 36u);
      EXPECT_EQ(WordAt(ack.bytes, 2), c.write);

      const Received same = link.Ask(Request(c.readSame, which));
      ASSERT_EQ(same.bytes.size(), 36u);
      EXPECT_EQ(WordAt(same.bytes, 2), c.readSame);
      EXPECT_EQ(DataWords(same.bytes), written);

      const Received other = link.Ask(Request(c.readOther, which));
      EXPECT_EQ(DataWords(other.bytes), before);
      // The other record of the same memory is untouched too.
      const Received sibling = link.Ask(Request(c.readSame, static_cast<std::uint16_t>(1 - which)));
      EXPECT_EQ(DataWords(sibling.bytes), sensor.Eeprom()[1 - which]);
    }
  }
}

TEST(SensorParameters, WriteToARecordBeyondParaOneIsAcknowledgedAndChangesNothing) {
  SensorModel sensor;
  Link link(sensor);
  const auto ram = sensor.Ram();
  const auto eeprom = sensor.Eeprom();
  EXPECT_EQ(link.Ask(RequestWithRecord(1, 2, CountingWords(7))).bytes.size(), 36u);
  EXPECT_EQ(link.Ask(RequestWithRecord(3, 0x0100, CountingWords(7))).bytes.size(), 36u);
  EXPECT_EQ(sensor.Ram(), ram);
  EXPECT_EQ(sensor.Eeprom(), eeprom);
}

TEST(SensorParameters, TeachTakesTheMeasuredPositionIntoRamOnly) {
  for (const std::uint16_t model : {std::uint16_t{37}, std::uint16_t{20020}}) {
    SCOPED_TRACE(model);
    SensorModel sensor(IdentityOf(model, 317));
    sensor.SetEdgeMotion({300.0, 0.0, 8.0});
    Link link(sensor);
    const Received ack = link.Ask(Request(6, 0, {500}));
    ASSERT_EQ(ack.bytes.size(), 36u);
    EXPECT_EQ(WordAt(ack.bytes, 2), 6);
    EXPECT_EQ(sensor.Ram()[0][6], 300);
    EXPECT_EQ(sensor.Eeprom()[0][6], 512);
    // The next measurement reports the new teach value in word 5.
    EXPECT_EQ(MeasurementWord(link.Ask(Request(8)).bytes, 5), 300);
  }
}

TEST(SensorParameters, TeachOfLayoutBStoresMicrometresLowWordFirst) {
  SensorModel sensor(IdentityOf(37, 318));  // 1024 pixels over the calibrated 30 mm from 20 mm
  sensor.SetEdgeMotion({256.0, 0.0, 8.0});
  Link link(sensor);
  const auto info = sensor.Flash()[1];
  const std::int32_t span = static_cast<std::int32_t>(info[10] | (info[11] << 16));
  const std::int32_t start = static_cast<std::int32_t>(info[12] | (info[13] << 16));
  ASSERT_EQ(link.Ask(Request(6)).bytes.size(), 36u);
  EXPECT_EQ(Pair(sensor.Ram()[0], 8), start + 256 * span / 1024);
  EXPECT_NE(Pair(sensor.Eeprom()[0], 8), Pair(sensor.Ram()[0], 8));
}

}  // namespace
}  // namespace kvor::sim::test
