// Video blocks: raw 64-sample pieces of a CCD profile whose shadow edge sits at the measured
// position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

// The 256 samples read block by block, as a PC in video mode does.
std::vector<int> ReadProfile(Link& link) {
  std::vector<int> samples;
  for (const std::uint16_t start : {0, 64, 128, 192}) {
    const Received r = link.Ask(Request(9, start));
    EXPECT_EQ(r.bytes.size(), 128u);
    for (std::size_t i = 0; i + 1 < r.bytes.size(); i += 2) samples.push_back(WordAt(r.bytes, i));
  }
  return samples;
}

// Where the profile first crosses `level` going from `dark` to lit, in samples.
int RisingCrossing(const std::vector<int>& samples, int from, int to, int level) {
  for (int i = from; i < to; ++i) {
    if (samples[i] < level && samples[i + 1] >= level) return i;
  }
  return -1;
}

TEST(SensorVideo, ProfileHasItsShadowEdgeAtTheMeasuredPosition) {
  struct Case {
    std::uint16_t pixelCount;
    std::uint16_t resolution;
    int fullScale;
  };
  for (const Case c : {Case{1024, 256, 256}, Case{2048, 1024, 1024}, Case{1024, 8, 256}}) {
    SCOPED_TRACE(::testing::Message() << c.pixelCount << " pixels, resolution " << c.resolution);
    Identity id;
    id.pixelCount = c.pixelCount;
    id.videoResolution = c.resolution;
    SensorModel sensor(id);
    const double pixel = c.pixelCount * 600.0 / 1024.0;  // sample 150
    sensor.SetEdgeMotion({pixel, 0.0, 8.0});
    Link link(sensor);

    const std::vector<int> samples = ReadProfile(link);
    ASSERT_EQ(samples.size(), 256u);
    const int top = *std::max_element(samples.begin(), samples.end());
    EXPECT_LT(top, c.fullScale);
    EXPECT_GT(top, c.fullScale / 2);
    EXPECT_GE(*std::min_element(samples.begin(), samples.end()), 0);
    // Right-edge evaluation: shadow left of the edge, lit right of it.
    EXPECT_LT(samples[100], c.fullScale / 8);
    EXPECT_GT(samples[200], c.fullScale / 2);
    const int crossing = RisingCrossing(samples, 50, 250, top / 2);
    EXPECT_GE(crossing, 148);
    EXPECT_LE(crossing, 150);
  }
}

TEST(SensorVideo, LeftEdgeEvaluationPutsTheShadowRightOfTheEdge) {
  SensorModel sensor;
  sensor.Ram()[0][3] = 0;
  sensor.SetEdgeMotion({400.0, 0.0, 8.0});  // sample 100
  Link link(sensor);
  const std::vector<int> samples = ReadProfile(link);
  ASSERT_EQ(samples.size(), 256u);
  EXPECT_GT(samples[60], 128);
  EXPECT_LT(samples[140], 32);
}

TEST(SensorVideo, BlockPastTheEndOfTheLineReadsZero) {
  SensorModel sensor;
  Link link(sensor);
  const Received r = link.Ask(Request(9, 224));
  ASSERT_EQ(r.bytes.size(), 128u);
  for (std::size_t i = 64; i < 128; ++i) EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace kvor::sim::test
