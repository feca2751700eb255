// The three arrangements of the sensor's parameter records, the rule that picks one from the
// sensor's identity, and the factory defaults of each.
#pragma once

#include <array>
#include <cstdint>

#include "sim/xflash.h"

namespace kvor::sim {

enum class Layout : std::uint8_t { A, B, C };

using Record = std::array<std::uint16_t, 15>;
using Records = std::array<Record, 2>;  // para0, para1

// Words at the same place in every layout.
inline constexpr int kPowerWord = 0;      // para0
inline constexpr int kPowerModeWord = 1;  // para0: 0 static, 1 dynamic power, 2 dynamic time
inline constexpr int kPolarityWord = 2;   // para0
inline constexpr int kEvalModeWord = 3;   // para0: 0 left edge, 1 right edge, 2 width
inline constexpr int kEvalBeginWord = 4;  // para0
inline constexpr int kEvalEndWord = 5;    // para0
inline constexpr int kRs232ModeWord = 1;  // para1: 1 = external trigger
inline constexpr int kBaudWord = 2;       // para1
inline constexpr int kNone = -1;

// Where each layout keeps the fields the sensor acts on.
struct LayoutWords {
  bool micrometres;        // teach and tolerances are 32-bit micrometre pairs (else 16-bit pixels)
  int teach;               // para0
  int upperTolerance;      // para0
  int lowerTolerance;      // para0
  int videoThreshold;      // para0
  int integrationTime;     // para0
  int umSlope;             // para1 pair: micrometres per pixel x 1024
  int umOffset;            // para1 pair: micrometres
  int hardwareModeRecord;  // 0 or 1: which record holds the hardware mode
  int hardwareMode;        // which housing components the sensor uses, 0..3
};

inline constexpr std::array<LayoutWords, 3> kLayoutWords = {{
    {false, 6, 7, 8, 14, kNone, 11, 13, 0, 13},        // A
    {true, 8, 10, 12, 14, kNone, kNone, kNone, 1, 6},  // B
    {false, 6, 7, 8, 13, 14, 11, 13, 0, kNone},        // C: no hardware mode
}};

inline const LayoutWords& WordsOf(Layout layout) {
  return kLayoutWords[static_cast<int>(layout)];
}

// The KX line (model code 20001 and up) uses C; other sensors from hardware sub-version 318 B.
Layout LayoutOf(std::uint16_t modelCode, std::uint16_t subVersion);

// The records as a sensor leaves the factory. Layout B's teach lies in the middle of `range`.
Records DefaultRecords(Layout layout, std::uint16_t pixelCount, int baudIndex,
                       const MeasuringRange& range);

}  // namespace kvor::sim
