// The band the sensor's outputs switch by: the stored tolerances, or the housing potentiometer's
// symmetric tolerance in hardware modes 1 and 3, as the measurement frames report it.
#include <gtest/gtest.h>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

constexpr std::int32_t kOffsetUm = 32767;  // factory um-Offset of layouts A and C
constexpr std::uint16_t kNoMode = 0xFFFF;  // layout C has no hardware mode

Identity IdentityOf(std::uint16_t modelCode, std::uint16_t subVersion,
                    std::uint16_t pixels = 1024) {
  Identity id;
  id.modelCode = modelCode;
  id.subVersion = subVersion;
  id.pixelCount = pixels;
  return id;
}

void PutPair(std::array<std::uint16_t, 15>& record, int low, std::int32_t value) {
  record[low] = static_cast<std::uint16_t>(value & 0xFFFF);
  record[low + 1] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
}

// Layouts A and C: teach 512, tolerances 100 pixels, hardware mode in para0 word 13 (A only).
// Layout B: teach 35 mm, +2 mm / -3 mm, hardware mode in para1 word 6; its range is 20..50 mm.
void StoreBand(SensorModel& sensor, std::uint16_t hardwareMode) {
  auto& p0 = sensor.Ram()[0];
  auto& p1 = sensor.Ram()[1];
  switch (sensor.GetLayout()) {
    case Layout::A:
    case Layout::C:
      p0[6] = 512;
      p0[7] = 100;
      p0[8] = 100;
      if (hardwareMode != kNoMode) p0[13] = hardwareMode;
      break;
    case Layout::B:
      PutPair(p0, 8, 35000);
      PutPair(p0, 10, 2000);
      PutPair(p0, 12, 3000);
      p1[6] = hardwareMode;
      break;
  }
  p0[2] = 1;  // polarity: an active output reads 1
}

TEST(SensorToleranceBand, OutputsAndToleranceWordsFollowHardwareModeAndPotentiometer) {
  struct Case {
    const char* what;
    Identity id;
    std::uint16_t hardwareMode;
    int potentiometer;  // steps of 2048
    double pixel;       // where the object stands
    std::uint16_t outputs;
    std::uint16_t hardwareTolerance;  // word 6 of frame 8
    std::int32_t upperUm, lowerUm;    // words 7..10 of frame 28
  };
  const Identity a = IdentityOf(37, 317);
  const Identity b = IdentityOf(37, 318);
  const Identity c = IdentityOf(20020, 400);
  const Case cases[] = {
      // Pixel layouts: 40 steps of a 1024-pixel line are 20 pixels.
      {"A, mode 0: stored tolerances", a, 0, 40, 560, 0, 20, 612 + kOffsetUm, 412 + kOffsetUm},
      {"A, mode 2: stored tolerances", a, 2, 40, 480, 0, 20, 612 + kOffsetUm, 412 + kOffsetUm},
      {"A, mode 1: potentiometer, above", a, 1, 40, 560, 1, 20, 532 + kOffsetUm, 492 + kOffsetUm},
      {"A, mode 3: potentiometer, below", a, 3, 40, 480, 2, 20, 532 + kOffsetUm, 492 + kOffsetUm},
      {"A, mode 7 counts as 3", a, 7, 40, 560, 1, 20, 532 + kOffsetUm, 492 + kOffsetUm},
      {"A, potentiometer wider than stored", a, 1, 400, 700, 0, 200, 712 + kOffsetUm,
       312 + kOffsetUm},
      {"C has no hardware mode", c, kNoMode, 40, 560, 0, 20, 612 + kOffsetUm, 412 + kOffsetUm},
      {"C, above the stored band", c, kNoMode, 40, 620, 1, 20, 612 + kOffsetUm, 412 + kOffsetUm},
      // Layout B: 128 steps of the 30 mm range are 1875 um; pixel 580 is at 36992 um, 445 at
      // 33037 um.
      {"B, mode 0: stored tolerances", b, 0, 128, 580, 0, 128, 37000, 32000},
      {"B, mode 2: stored tolerances", b, 2, 128, 445, 0, 128, 37000, 32000},
      {"B, mode 1: potentiometer, above", b, 1, 128, 580, 1, 128, 36875, 33125},
      {"B, mode 3: potentiometer, below", b, 3, 128, 445, 2, 128, 36875, 33125},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SensorModel sensor(k.id);
    StoreBand(sensor, k.hardwareMode);
    sensor.SetPotentiometer(k.potentiometer);
    sensor.SetEdgeMotion({k.pixel, 0.0, 8.0});
    Link link(sensor);
    const Bytes run = link.Ask(Request(8)).bytes;
    const Bytes extended = link.Ask(Request(28)).bytes;
    ASSERT_EQ(run.size(), 36u);
    ASSERT_EQ(extended.size(), 36u);
    EXPECT_EQ(MeasurementWord(run, 13), k.outputs);
    EXPECT_EQ(MeasurementWord(run, 6), k.hardwareTolerance);
    EXPECT_EQ(MeasurementPair(extended, 7), k.upperUm);
    EXPECT_EQ(MeasurementPair(extended, 9), k.lowerUm);
  }
}

TEST(SensorToleranceBand, FactoryPotentiometerStandsAtTheStoredTolerance) {
  // From the factory the potentiometer is switched on (hardware mode 1), so it must give the
  // tolerance the records hold, or the program's tolerance displays would disagree.
  for (const Identity& id : {IdentityOf(37, 317), IdentityOf(37, 317, 4096),
                             IdentityOf(37, 317, 512), IdentityOf(37, 318)}) {
    SCOPED_TRACE(::testing::Message()
                 << "sub-version " << id.subVersion << ", " << id.pixelCount << " pixels");
    SensorModel sensor(id);
    Link link(sensor);
    const auto& p0 = sensor.Ram()[0];
    const std::uint16_t hardwareTolerance = MeasurementWord(link.Ask(Request(8)).bytes, 6);
    if (sensor.GetLayout() == Layout::A) {
      EXPECT_EQ(p0[13], 1);
      EXPECT_EQ(hardwareTolerance, p0[7]);
      EXPECT_EQ(p0[7], p0[8]);
    } else {
      const auto& info = sensor.Flash()[1];
      const std::int64_t span = static_cast<std::int32_t>(info[10] | (info[11] << 16));
      const std::int32_t upper = static_cast<std::int32_t>(p0[10] | (p0[11] << 16));
      const std::int32_t lower = static_cast<std::int32_t>(p0[12] | (p0[13] << 16));
      EXPECT_EQ(sensor.Ram()[1][6], 1);
      EXPECT_EQ(span * hardwareTolerance / 2048, upper);
      EXPECT_EQ(upper, lower);
    }
  }
}

}  // namespace
}  // namespace kvor::sim::test
