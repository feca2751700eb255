// Measurement replies: the run-mode frame 8, the extended frame 28 with micrometre pairs, the
// recorder frame 18, the held extremes and the moving edge.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

// A layout A sensor whose object stands still at `pixel`, with static power.
class StillObject : public ::testing::Test {
 protected:
  void Place(double pixel) { sensor.SetEdgeMotion({pixel, 0.0, 8.0}); }
  void SetUp() override {
    Place(400.0);
    sensor.Ram()[0][1] = 0;  // power mode: static
  }
  Bytes Measure(std::uint16_t code = 8) { return link.Ask(Request(code)).bytes; }

  SensorModel sensor;
  Link link{sensor};
};

TEST_F(StillObject, RunReplyCarriesSixteenMeasurementWordsFromByteFour) {
  const Bytes r = Measure();
  ASSERT_EQ(r.size(), 36u);
  EXPECT_EQ(WordAt(r, 0), 0x00AA);
  EXPECT_EQ(WordAt(r, 2), 8);
  EXPECT_EQ(MeasurementWord(r, 0), 400);          // left edge
  EXPECT_EQ(MeasurementWord(r, 1), 400);          // right edge
  EXPECT_EQ(MeasurementWord(r, 2), 400);          // measured value
  EXPECT_EQ(MeasurementPair(r, 3), 400 + 32767);  // 1 um per pixel plus the offset
  EXPECT_EQ(MeasurementWord(r, 5), 512);          // teach value
  EXPECT_GT(MeasurementWord(r, 6), 0);            // hardware tolerance
  EXPECT_EQ(MeasurementWord(r, 7), 1);            // one edge
  EXPECT_EQ(MeasurementWord(r, 10), 500);         // power as set
  EXPECT_EQ(MeasurementWord(r, 11), 400);         // held maximum
  EXPECT_EQ(MeasurementWord(r, 12), 400);         // held minimum
  EXPECT_GE(MeasurementWord(r, 15), 10);          // integration time in microseconds
  EXPECT_LE(MeasurementWord(r, 15), 20000);
}

TEST_F(StillObject, EdgeSideValuesShowWhichSideIsInShadow) {
  // The values say how dark each side is. Right-edge evaluation: the object covers the line
  // left of its edge.
  Bytes r = Measure();
  EXPECT_GT(MeasurementWord(r, 8), MeasurementWord(r, 9));
  sensor.Ram()[0][3] = 0;  // left edge: the object comes in from the right
  r = Measure();
  EXPECT_LT(MeasurementWord(r, 8), MeasurementWord(r, 9));
}

TEST_F(StillObject, OutputBitsReportValuesAboveAndBelowTheToleranceBand) {
  // Teach 512, tolerances 100: the band is 412..612.
  sensor.Ram()[0][13] = 0;  // hardware mode 0: the stored tolerances apply
  struct Case {
    double pixel;
    std::uint16_t polarity;
    std::uint16_t outputs;
  };
  for (const Case c : {Case{700, 1, 0x1}, Case{612, 1, 0x0}, Case{512, 1, 0x0}, Case{412, 1, 0x0},
                       Case{411, 1, 0x2}, Case{700, 0, 0x2}, Case{512, 0, 0x3}}) {
    SCOPED_TRACE(::testing::Message() << c.pixel << " polarity " << c.polarity);
    Place(c.pixel);
    sensor.Ram()[0][2] = c.polarity;
    EXPECT_EQ(MeasurementWord(Measure(), 13), c.outputs);
  }
}

TEST_F(StillObject, MicrometreValueUsesSlopeAndOffsetOfParaOne) {
  auto& p1 = sensor.Ram()[1];
  p1[11] = 2048;  // 2 um per pixel
  p1[12] = 0;
  p1[13] = 0xEC78;  // -5000, low word first
  p1[14] = 0xFFFF;
  const Bytes r = Measure();
  EXPECT_EQ(MeasurementPair(r, 3), 400 * 2 - 5000);
  EXPECT_EQ(MeasurementWord(r, 3), 0xEF98);  // -4200 low half
  EXPECT_EQ(MeasurementWord(r, 4), 0xFFFF);
}

TEST_F(StillObject, HeldMaximumAndMinimumCoverEveryScanUntilReset) {
  Measure();
  Place(600.0);
  Bytes r = Measure();
  EXPECT_EQ(MeasurementWord(r, 11), 600);
  EXPECT_EQ(MeasurementWord(r, 12), 400);

  Place(500.0);
  const Received ack = link.Ask(Request(11));
  ASSERT_EQ(ack.bytes.size(), 36u);
  EXPECT_EQ(WordAt(ack.bytes, 2), 11);
  r = Measure();
  EXPECT_EQ(MeasurementWord(r, 11), 500);
  EXPECT_EQ(MeasurementWord(r, 12), 500);
}

TEST_F(StillObject, RecorderReplyPutsTheValueBeforeTheEdges) {
  sensor.Ram()[0][3] = 2;  // width: a bar in the middle of the window 1..1024
  Place(200.0);
  for (const std::uint16_t code : {std::uint16_t{18}, std::uint16_t{19}}) {
    SCOPED_TRACE(code);
    const Bytes r = Measure(code);
    ASSERT_EQ(r.size(), 36u);
    EXPECT_EQ(WordAt(r, 2), 18);
    EXPECT_EQ(MeasurementWord(r, 0), 200);  // width
    EXPECT_EQ(MeasurementWord(r, 1), 412);  // left edge
    EXPECT_EQ(MeasurementWord(r, 2), 612);  // right edge
    EXPECT_EQ(MeasurementPair(r, 3), 200);  // a width has no offset
    EXPECT_EQ(MeasurementWord(r, 5), 2);    // two edges
    EXPECT_GE(MeasurementWord(r, 6), 10);   // integration time
    for (int i = 7; i < 16; ++i) EXPECT_EQ(MeasurementWord(r, i), 0) << "word " << i;
  }
}

TEST(SensorMeasurement, LayoutCReportsItsIntegrationTimeSetting) {
  Identity id;
  id.modelCode = 20020;
  SensorModel sensor(id);
  sensor.Ram()[0][1] = 0;
  sensor.Ram()[0][14] = 2500;
  Link link(sensor);
  EXPECT_EQ(MeasurementWord(link.Ask(Request(8)).bytes, 15), 2500);
}

TEST(SensorMeasurement, ExtendedReplyOfLayoutBCarriesMicrometrePairs) {
  Identity id;
  id.subVersion = 318;
  SensorModel sensor(id);  // 1024 pixels over 30 mm from 20 mm
  sensor.SetEdgeMotion({512.0, 0.0, 8.0});
  auto& p0 = sensor.Ram()[0];
  p0[8] = 0x88B8;  // teach 35000 um
  p0[9] = 0;
  p0[10] = 0x07D0;  // +2000
  p0[11] = 0;
  p0[12] = 0x0BB8;  // -3000
  p0[13] = 0;
  sensor.Ram()[1][6] = 0;  // hardware mode 0: the stored tolerances apply
  Link link(sensor);
  link.Ask(Request(8));
  sensor.SetEdgeMotion({256.0, 0.0, 8.0});

  const Bytes r = link.Ask(Request(28)).bytes;
  ASSERT_EQ(r.size(), 36u);
  EXPECT_EQ(WordAt(r, 2), 28);
  EXPECT_EQ(MeasurementWord(r, 2), 256);
  EXPECT_EQ(MeasurementPair(r, 3), 20000 + 256 * 30000 / 1024);
  EXPECT_EQ(MeasurementPair(r, 5), 35000);
  EXPECT_EQ(MeasurementPair(r, 7), 37000);
  EXPECT_EQ(MeasurementPair(r, 9), 32000);
  EXPECT_EQ(MeasurementPair(r, 11), 35000);  // held maximum: pixel 512
  // Below the band: OUT1 in the plain measurement reply.
  EXPECT_EQ(MeasurementWord(link.Ask(Request(8)).bytes, 13), 0x2);
}

TEST(SensorMeasurement, EdgeMovesButStaysInsideTheEvaluationWindow) {
  SensorModel sensor;  // swings about the teach value 512
  sensor.Ram()[0][4] = 450;
  sensor.Ram()[0][5] = 550;
  Link link(sensor);
  std::uint16_t lowest = 0xFFFF;
  std::uint16_t highest = 0;
  for (int i = 0; i < 40; ++i) {
    const std::uint16_t v = MeasurementWord(link.Ask(Request(8), 0.25).bytes, 2);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, 450);
  EXPECT_EQ(highest, 550);
}

}  // namespace
}  // namespace kvor::sim::test
