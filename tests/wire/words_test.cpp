#include "wire/words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kvor::wire {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

TEST(Signed16, WrapsModulo65536AndReadsBackSigned) {
  struct Case {
    std::int32_t value;
    std::int32_t wrapped;
  };
  const Case cases[] = {
      {0, 0},   {32767, 32767},  {32768, -32768}, {65535, -1},  {65536, 0},
      {-1, -1}, {-32769, 32767}, {70000, 4464},   {kIntMin, 0}, {kIntMax, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Signed16(c.value), c.wrapped);
  }
}

// The edges every real-to-integer conversion meets: halves, negatives, the ends of the range, and
// NaN and infinities, which a field holding a typed or loaded value can bring.
struct RealCase {
  double value;
  std::int32_t truncated;
  std::uint32_t truncatedUnsigned;
  std::int32_t rounded;
  double roundedWhole;
};

TEST(RealToInteger, HalvesNegativesEndsAndNaN) {
  const RealCase cases[] = {
      {0.0, 0, 0, 0, 0.0},
      {0.5, 0, 0, 1, 1.0},
      {1.5, 1, 1, 2, 2.0},
      {2.5, 2, 2, 3, 3.0},
      {-0.5, 0, 0, -1, -1.0},
      {-2.5, -2, 0, -3, -3.0},
      {-0.4, 0, 0, 0, 0.0},
      {1234.9, 1234, 1234, 1235, 1235.0},
      {2147483647.4, kIntMax, 2147483647u, kIntMax, 2147483647.0},
      {2147483647.6, kIntMax, 2147483647u, kIntMax, 2147483648.0},
      {4294967295.9, kIntMax, 4294967295u, kIntMax, 4294967296.0},
      {1e12, kIntMax, 4294967295u, kIntMax, 1e12},
      {-2147483648.9, kIntMin, 0, kIntMin, -2147483649.0},
      {-1e12, kIntMin, 0, kIntMin, -1e12},
      {1e300, kIntMax, 4294967295u, kIntMax, 9e15},
      {-1e300, kIntMin, 0, kIntMin, -9e15},
      {kInf, kIntMax, 4294967295u, kIntMax, 9e15},
      {-kInf, kIntMin, 0, kIntMin, -9e15},
      {kNaN, 0, 0, 0, 0.0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TruncatedInt32(c.value), c.truncated);
    EXPECT_EQ(TruncatedUint32(c.value), c.truncatedUnsigned);
    EXPECT_EQ(RoundedInt32(c.value), c.rounded);
    EXPECT_EQ(RoundedWhole(c.value), c.roundedWhole);
  }
}

struct Fraction {
  double value;
  std::int64_t whole;
};

TEST(DropFraction, DropsTheFractionTowardZeroButNotFloatingPointNoise) {
  const Fraction cases[] = {
      {1234.5, 1234},
      {-1234.5, -1234},
      {0.999, 0},
      {1.001 * 1000, 1001},
      {1000.9999999999999, 1001},
      {1000.99999, 1000},
      {4294967.295 * 1000, 4294967295},
      {-0.4, 0},
      {kNaN, 0},
      {1e300, 9000000000000000},
      {-kInf, -9000000000000000},
  };
  for (const Fraction& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DropFraction(c.value), c.whole);
  }
}

}  // namespace
}  // namespace kvor::wire
