#include "wire/sensor_models.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace kvor::wire {

namespace {

constexpr int kKeep = kKeepDecimals;

// A model and, in the same row, a second code that shares its facts: the angled (WA) variant, or
// for the KX line the second code of the same sensor.
struct ModelRow {
  std::uint16_t code;
  std::uint16_t variantCode;  // 0: none
  ShownDecimals decimals;
};

struct ModelTable {
  std::uint16_t infoKind;
  HardwareType type;
  HardwareType variantType;
  std::span<const ModelRow> rows;
  ModelSettings settings;
};

// Info kind 1: the 1024-pixel sensors and their angled variants (code + 10000).
constexpr ModelRow kEdgeModels[] = {
    {37, 10037, {3, 3, 3}},  {55, 10055, {3, 3, 3}},  {80, 10080, {3, 3, 3}},
    {110, 10110, {2, 2, 2}}, {135, 10135, {2, 2, 2}}, {160, 10160, {2, 2, 2}},
    {200, 10200, {2, 2, 2}}, {275, 10275, {2, 2, 2}}, {450, 10450, {1, 1, 1}},
    {1000, 0, {1, 1, 1}},
};

// Info kind 4, the KX line.
constexpr ModelRow kKxModels[] = {
    {20020, 0, {3, 1, kKeep}}, {20038, 0, {2, 1, kKeep}}, {20050, 0, {2, 1, kKeep}},
    {20060, 0, {2, 1, kKeep}}, {20120, 0, {2, 1, kKeep}}, {20157, 0, {1, 1, kKeep}},
    {20165, 0, {1, 1, kKeep}}, {20250, 0, {1, 1, kKeep}}, {30085, 30095, {2, 1, kKeep}},
    {30070, 0, {2, 1, kKeep}},
};

// Info kind 4, the FX models and their angled variants (code + 10000).
constexpr ModelRow kFxModels[] = {
    {37, 10037, {}},
    {55, 10055, {}},
    {80, 10080, {}},
    {110, 10110, {2, 1, kKeep}},
    {135, 10135, {2, 1, kKeep}},
    {275, 10275, {2, 1, kKeep}},
};

// Searched in this order: for info kind 4 the KX line comes before the FX models. The KX line
// has neither the hardware mode, the trigger threshold nor the CCD operating mode; the FX models
// have no CCD operating mode.
constexpr ModelTable kModelTables[] = {
    {1, HardwareType::Edge, HardwareType::Angled, kEdgeModels, {}},
    {4, HardwareType::KxLine, HardwareType::KxLine, kKxModels, {false, false, false}},
    {4, HardwareType::Edge, HardwareType::Angled, kFxModels, {true, true, false}},
};

// The angled KX sensors measure peaks like the other angled models.
constexpr std::uint16_t kAngledKxCodes[] = {30070, 30085, 30095};

constexpr PixelScale kPixelScales[] = {
    {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1280, 5},  {1536, 6},  {2048, 8},
    {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16}, {6144, 24}, {8192, 32}, {16384, 64},
};
constexpr PixelScale kUnknownPixelScale = {1024, 4};

}  // namespace

bool HasModelTables(std::uint16_t infoKind) {
  return std::any_of(std::begin(kModelTables), std::end(kModelTables),
                     [infoKind](const ModelTable& t) { return t.infoKind == infoKind; });
}

std::optional<ModelFacts> FindModelFacts(std::uint16_t infoKind, std::uint16_t modelCode) {
  for (int t = 0; t < static_cast<int>(std::size(kModelTables)); ++t) {
    const ModelTable& table = kModelTables[t];
    if (table.infoKind != infoKind) continue;
    for (int r = 0; r < static_cast<int>(table.rows.size()); ++r) {
      const ModelRow& row = table.rows[r];
      const bool variant = row.variantCode != 0 && row.variantCode == modelCode;
      if (row.code != modelCode && !variant) continue;
      ModelFacts facts;
      facts.type = variant ? table.variantType : table.type;
      facts.decimals = row.decimals;
      facts.settings = table.settings;
      facts.table = t;
      facts.row = r;
      facts.variant = variant;
      return facts;
    }
  }
  return std::nullopt;
}

bool MeasuresPeaks(HardwareType type, std::uint16_t modelCode) {
  return type == HardwareType::Angled ||
         std::find(std::begin(kAngledKxCodes), std::end(kAngledKxCodes), modelCode) !=
             std::end(kAngledKxCodes);
}

PixelScale PixelScaleFor(std::uint16_t pixelCount) {
  for (const PixelScale& s : kPixelScales) {
    if (s.pixelCount == pixelCount) return s;
  }
  return kUnknownPixelScale;
}

std::string_view TypeName(HardwareType type) {
  switch (type) {
    case HardwareType::Edge:
      return "edge";
    case HardwareType::Angled:
      return "angled";
    case HardwareType::KxLine:
      return "KX line";
    default:
      return "unknown";
  }
}

}  // namespace kvor::wire
