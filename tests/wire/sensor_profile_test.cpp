// The sensor profile: what each kind of sensor the program knows gets, from its identity alone.
#include "wire/sensor_profile.h"

#include <gtest/gtest.h>

#include <optional>

namespace kvor::wire {
namespace {

SensorIdentity Identity(std::uint16_t infoKind, std::uint16_t code, std::uint16_t sub,
                        std::uint16_t pixels = 1024, std::uint16_t videoResolution = 0) {
  SensorIdentity s;
  s.InfoKind = infoKind;
  s.ModelCode = code;
  s.HardwareSubVersion = sub;
  s.PixelCount = pixels;
  s.VideoResolution = videoResolution;
  return s;
}

TEST(SensorProfile, EachKindOfSensorGetsItsLayoutsUnitsAndCalibration) {
  struct Case {
    const char* name;
    SensorIdentity sensor;
    HardwareType type;
    Layout layout;
    Layout conversion;
    std::optional<Layout> file;
    bool micrometres;  // also: run mode alternates the extended frame
    Layout scale;
    bool headerRange;
    CalibForm calib;
    bool integrationTime;
  };
  const Case cases[] = {
      {"edge model below 318", Identity(1, 37, 317), HardwareType::Edge, Layout::A, Layout::A,
       Layout::A, false, Layout::A, false, CalibForm::None, false},
      {"edge model from 318", Identity(1, 37, 318), HardwareType::Edge, Layout::B, Layout::B,
       Layout::B, true, Layout::A, true, CalibForm::RangeBlock, false},
      {"angled variant from 318", Identity(1, 10160, 400), HardwareType::Angled, Layout::B,
       Layout::B, Layout::B, true, Layout::A, true, CalibForm::RangeBlock, false},
      {"KX line below 316", Identity(4, 20060, 315, 512), HardwareType::KxLine, Layout::C,
       Layout::C, Layout::C, false, Layout::C, false, CalibForm::None, false},
      {"KX line at 316", Identity(4, 20060, 316, 512), HardwareType::KxLine, Layout::C, Layout::C,
       Layout::C, false, Layout::C, false, CalibForm::SlopeBlock, true},
      {"KX line from 318: panels C, micrometres", Identity(4, 20060, 318, 512),
       HardwareType::KxLine, Layout::C, Layout::C, Layout::C, true, Layout::C, false,
       CalibForm::RangeBlock, true},
      {"FX model at 316: no block below 318", Identity(4, 110, 316, 512), HardwareType::Edge,
       Layout::A, Layout::A, Layout::A, false, Layout::A, false, CalibForm::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SensorProfile p = ProfileOf(c.sensor);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.layout, c.layout);
    EXPECT_EQ(p.conversionLayout, c.conversion);
    EXPECT_EQ(p.fileLayout, c.file);
    EXPECT_EQ(p.micrometres, c.micrometres);
    EXPECT_EQ(p.alternatesExtendedFrame, c.micrometres);
    EXPECT_EQ(p.scaleLayout, c.scale);
    EXPECT_EQ(p.recorderHeaderRange, c.headerRange);
    EXPECT_EQ(p.calib, c.calib);
    EXPECT_EQ(p.offersIntegrationTime, c.integrationTime);
  }
}

TEST(SensorProfile, BeforeAnySensorItIsLayoutAWithoutAFileLayout) {
  const SensorProfile p;
  EXPECT_EQ(p.type, HardwareType::None);
  EXPECT_EQ(p.layout, Layout::A);
  EXPECT_EQ(p.conversionLayout, Layout::A);
  EXPECT_FALSE(p.fileLayout.has_value());
  EXPECT_EQ(p.pixelCount, 4096);
  EXPECT_EQ(p.videoMax, 255);
}

TEST(SensorProfile, AnUnknownModelKeepsTheTypeAndSettingsItFollows) {
  const SensorProfile kx = ProfileOf(Identity(4, 20038, 316, 512));
  ASSERT_FALSE(kx.settings.hardwareMode);
  const SensorProfile next = ProfileOf(Identity(4, 20039, 316, 512), kx);
  EXPECT_FALSE(next.modelKnown);
  EXPECT_EQ(next.type, HardwareType::KxLine);
  EXPECT_EQ(next.layout, Layout::C);
  EXPECT_EQ(next.settings, kx.settings);
  EXPECT_EQ(next.decimals, ShownDecimals{}) << "an unknown model has no decimals of its own";

  // An info kind without tables keeps the type too, and knows no video scale but the widest.
  const SensorProfile none = ProfileOf(Identity(2, 37, 318, 2048, 256), kx);
  EXPECT_FALSE(none.modelTables);
  EXPECT_EQ(none.type, HardwareType::KxLine);
  EXPECT_EQ(none.videoMax, 1024);
  EXPECT_EQ(none.pixelCount, 2048);
}

}  // namespace
}  // namespace kvor::wire
