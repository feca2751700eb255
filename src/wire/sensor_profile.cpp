/*
 * Turns a sensor's reported identity into one SensorProfile, with no state beyond its two
 * arguments. ProfileOf settles the hardware type first, from the model tables or from the earlier
 * profile. The presentation and file layouts, scale, calibration form and tolerance source then
 * follow from that type and the sub-version, so the type must be final before they are computed.
 */
#include "wire/sensor_profile.h"

namespace kvor::wire {

namespace {

constexpr int kVideoResolution1024 = 1024;
constexpr int kFullScale1024 = 1024;
constexpr int kFullScale256 = 256;

}  // namespace

Layout ConversionLayout(const SensorIdentity& sensor) {
  if (sensor.ModelCode >= kFirstKxModelCode) return Layout::C;
  return WorksInMicrometres(sensor.HardwareSubVersion) ? Layout::B : Layout::A;
}

Layout PresentationLayout(const SensorIdentity& sensor, HardwareType type) {
  if (type == HardwareType::KxLine) return Layout::C;
  return WorksInMicrometres(sensor.HardwareSubVersion) ? Layout::B : Layout::A;
}

std::optional<Layout> FileLayout(const SensorIdentity& sensor, HardwareType type) {
  switch (type) {
    case HardwareType::KxLine:
      return Layout::C;
    case HardwareType::Edge:
    case HardwareType::Angled:
      return WorksInMicrometres(sensor.HardwareSubVersion) ? Layout::B : Layout::A;
    default:
      return std::nullopt;
  }
}

SensorProfile ProfileOf(const SensorIdentity& sensor, const SensorProfile& before) {
  SensorProfile p;
  const PixelScale scale = PixelScaleFor(sensor.PixelCount);
  p.pixelCount = scale.pixelCount;
  p.pixelsPerSample = scale.factor;

  // An unknown model code keeps the type of what was known before.
  p.type = before.type;
  p.settings = before.settings;
  p.modelTables = HasModelTables(sensor.InfoKind);
  if (p.modelTables) {
    // A code missing from the tables leaves modelKnown false and the decimals at kKeepDecimals,
    // while type and settings stay those of `before`.
    if (const auto facts = FindModelFacts(sensor.InfoKind, sensor.ModelCode)) {
      p.modelKnown = true;
      p.type = facts->type;
      p.decimals = facts->decimals;
      p.settings = facts->settings;
    }
    // The tables give KxLine only for info kind 4, so the extra test matters for a KxLine type
    // carried over from `before`.
    p.measures = p.type == HardwareType::Edge || p.type == HardwareType::Angled ||
                 (p.type == HardwareType::KxLine && sensor.InfoKind == 4);
    p.videoMax = sensor.VideoResolution == kVideoResolution1024 ? kFullScale1024 : kFullScale256;
  } else {
    // Nothing is known of what the video samples mean: the widest scale.
    p.videoMax = kFullScale1024;
  }
  p.peaks = MeasuresPeaks(p.type, sensor.ModelCode);

  const std::uint16_t sub = sensor.HardwareSubVersion;
  const bool kx = p.type == HardwareType::KxLine;
  p.layout = PresentationLayout(sensor, p.type);
  // Goes by model code, not type: code 20001 after an edge sensor, at sub-version 316, gives
  // layout A above but C here.
  p.conversionLayout = ConversionLayout(sensor);
  p.fileLayout = FileLayout(sensor, p.type);

  p.micrometres = WorksInMicrometres(sub);
  p.alternatesExtendedFrame = p.micrometres;

  p.scaleLayout = kx ? Layout::C : Layout::A;
  p.recorderHeaderRange = !kx && p.micrometres;
  p.teachScaleLayout = sensor.ModelCode < kFirstKxModelCode ? Layout::A : Layout::C;

  // Set from the sub-version alone, so an edge sensor at 316 has it too; the type must be tested
  // alongside.
  p.newerKxFirmware = sub >= kSubVersionKxCalib;
  // Micrometres come first: a KX sensor at 318 gets RangeBlock, at 317 SlopeBlock; an edge sensor
  // at 317 keeps None.
  if (p.micrometres) {
    p.calib = CalibForm::RangeBlock;
  } else if (kx && p.newerKxFirmware) {
    p.calib = CalibForm::SlopeBlock;
  }

  p.offersIntegrationTime = kx && sub >= kSubVersionKxCalib;
  p.laserOnTriggerMode = sub >= kSubVersionKxCalib;
  p.firmwareSupported = sub >= kSubVersionMin;
  p.potentiometerTolerance = p.type == HardwareType::Edge || p.type == HardwareType::Angled;
  return p;
}

}  // namespace kvor::wire
