// What differs between the sensors the program knows, decided in one place when a sensor has
// been identified: the model table's facts (type, pixel count, video full scale, decimals, the
// settings its line has), the parameter layout of the panels, the files and the request frames,
// how run mode asks, what the recorder and the calibration panel work with. Everything else
// reads the profile; nothing else looks at a sub-version, a model code or a hardware type.
#pragma once

#include <cstdint>
#include <optional>

#include "wire/parameter_set.h"
#include "wire/sensor_identity.h"
#include "wire/sensor_models.h"

namespace kvor::wire {

// What the sensor keeps in its X-FLASH besides the table, and so how its calibration is shown,
// read from files and written.
enum class CalibForm : std::uint8_t {
  // No information block: the calibration panel shows the parameter set's slope and offset;
  // calibration files are bare lists and the table is written by page (below 316, and edge and
  // angled sensors below 318).
  None,
  // An information block with the slope (the KX line at sub-versions 316 and 317); files and the
  // table's write as for None.
  SlopeBlock,
  // An information block with the measuring range (from sub-version 318 on): sectioned files,
  // the table written by address.
  RangeBlock,
};

// From sub-version 318 on a sensor works in micrometres.
constexpr bool WorksInMicrometres(std::uint16_t subVersion) {
  return subVersion >= kSubVersionLayoutB;
}

struct SensorProfile {
  // The model table's facts. Before a sensor is identified: no type, 4096 pixels, a video full
  // scale of 255.
  HardwareType type = HardwareType::None;
  bool modelTables = false;  // the sensor's info kind has model tables
  bool modelKnown = false;   // and its code is in them: the decimals and settings are its own
  ShownDecimals decimals;    // of the millimetre values; kKeepDecimals where the model has none
  ModelSettings settings;    // the settings its line has (the model's, or kept from before)
  bool measures = false;     // its evaluation modes and window follow the model
  bool peaks = false;        // it measures peaks, not edges (the evaluation modes' names)
  std::uint16_t pixelCount = 4096;
  int pixelsPerSample = 4;  // of the 256 video samples
  int videoMax = 255;       // the video full scale

  // The parameter layouts: of the panels, the settings file and the displays; of the request
  // frames (chosen by the model code, so a KX sensor's frames are layout C at any sub-version);
  // of parameter files (none before a sensor is identified).
  Layout layout = Layout::A;
  Layout conversionLayout = Layout::A;
  std::optional<Layout> fileLayout;

  // Units: micrometres from sub-version 318 on (the roll graph in millimetres, the calibration
  // range instead of the slope, no pixel fields).
  bool micrometres = false;

  // Run mode: from sub-version 318 on the extended frame (0x1C) alternates with the plain one.
  bool alternatesExtendedFrame = false;

  // The set a pixel-measuring sensor keeps its scale (slope and offset) in: C for the KX line,
  // else A. The recorder shows its frames with it and, unless the sensor works in micrometres
  // as an edge or angled sensor, writes its slope and offset into the header.
  Layout scaleLayout = Layout::A;
  bool recorderHeaderRange = false;  // the header gives the calibration's range and start instead
  // Teach converts millimetres with the scale of layout A for model codes up to 20000, of C above.
  Layout teachScaleLayout = Layout::A;

  CalibForm calib = CalibForm::None;
  // The KX line's firmware from sub-version 316 on, as a layout-C set meets it: the calibration
  // panel shows the sensor's X-FLASH calibration, not the set's slope and offset, and the
  // integration time can be set.
  bool newerKxFirmware = false;

  bool offersIntegrationTime = false;  // the KX line from sub-version 316: a third power mode
  bool laserOnTriggerMode = false;     // from sub-version 316: trigger mode 3 switches the laser
  bool firmwareSupported = false;      // sub-version 310 or later: this program's firmware
  // Edge and angled sensors take their tolerance from the housing's potentiometer in hardware
  // modes 1 and 3.
  bool potentiometerTolerance = false;

  friend bool operator==(const SensorProfile&, const SensorProfile&) = default;
};

// The profile of the sensor `sensor` describes. An info kind without model tables, or a code not
// in them, keeps the type (and the settings) of `before`, the profile of the sensor known until
// now.
SensorProfile ProfileOf(const SensorIdentity& sensor, const SensorProfile& before = {});

// The three layout rules on their own (the profile's layout, conversionLayout and fileLayout), for
// the sensor as it is described, with `type` its hardware type.
Layout ConversionLayout(const SensorIdentity& sensor);
Layout PresentationLayout(const SensorIdentity& sensor, HardwareType type);
std::optional<Layout> FileLayout(const SensorIdentity& sensor, HardwareType type);

}  // namespace kvor::wire
