// Replies that tell the PC who the sensor is: echo, firmware text, hardware information, and
// the frames for the dummy and for codes the sensor does not know.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

TEST(SensorIdentification, DummyFrameIsLoggedButNotAnswered) {
  SensorModel sensor;
  Link link(sensor);
  EXPECT_TRUE(link.Ask(Request(0)).bytes.empty());
  EXPECT_EQ(sensor.FrameLog().size(), 1u);
}

TEST(SensorIdentification, EchoReturnsArgumentAndDataWordsInAGenericFrame) {
  SensorModel sensor;
  Link link(sensor);
  const Received r = link.Ask(Request(5, 0x0102, {0x00AA, 0xFFFF, 3}));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 0), 0x00AA);
  EXPECT_EQ(WordAt(r.bytes, 2), 5);
  EXPECT_EQ(WordAt(r.bytes, 4), 0x0102);
  EXPECT_EQ(DataWord(r.bytes, 0), 0x00AA);
  EXPECT_EQ(DataWord(r.bytes, 1), 0xFFFF);
  EXPECT_EQ(DataWord(r.bytes, 2), 3);
  EXPECT_EQ(DataWord(r.bytes, 14), 0);
}

TEST(SensorIdentification, UnknownCodeIsAnsweredWithAGenericFrameCarryingThatCode) {
  SensorModel sensor;
  Link link(sensor);
  const Received r = link.Ask(Request(0x0177, 4, {9}));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 2), 0x0177);
  EXPECT_EQ(WordAt(r.bytes, 4), 4);
  EXPECT_EQ(DataWord(r.bytes, 0), 9);
}

TEST(SensorIdentification, FirmwareTextComesRawAsExactlySeventyTwoBytes) {
  const std::string exact(72, 'x');
  const std::string longer = "K-VOR-MZ-37 " + std::string(70, 'y');
  for (const std::string& text : {std::string("K-VOR-MZ-37 Firmware V3.18 SIM"), exact, longer}) {
    SCOPED_TRACE(text);
    Identity id;
    id.firmwareText = text;
    SensorModel sensor(id);
    Link link(sensor);
    const Received r = link.Ask(Request(7));
    ASSERT_EQ(r.bytes.size(), 72u);
    for (std::size_t i = 0; i < 72; ++i) {
      const std::uint8_t expected = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
      ASSERT_EQ(r.bytes[i], expected) << "byte " << i;
    }
  }
}

TEST(SensorIdentification, HardwareInfoRepliesWithWordsFromByteFour) {
  Identity id;
  id.infoKind = 4;
  id.pixelCount = 2048;
  id.calibDataSize = 1024;
  id.subVersion = 318;
  id.modelCode = 20020;
  id.videoResolution = 1024;
  SensorModel sensor(id);
  Link link(sensor);

  const Received r = link.Ask(Request(10));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 0), 0x00AA);
  EXPECT_EQ(WordAt(r.bytes, 2), 10);
  EXPECT_EQ(WordAt(r.bytes, 4), 4);       // info kind
  EXPECT_EQ(WordAt(r.bytes, 12), 2048);   // pixel count
  EXPECT_EQ(WordAt(r.bytes, 14), 1024);   // calibration size
  EXPECT_EQ(WordAt(r.bytes, 20), 318);    // hardware sub-version
  EXPECT_EQ(WordAt(r.bytes, 22), 20020);  // model code
  EXPECT_EQ(WordAt(r.bytes, 24), 1024);   // video resolution
  for (std::size_t i = 26; i < 36; ++i) EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace kvor::sim::test
