// A program connected to a simulated sensor of a given generation, with the operator on the
// calibration panel.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "calib/calib_files.h"
#include "calib/calib_info.h"
#include "support/rig.h"

namespace kvor::calib::test {

using gui::Ctl;

inline sim::Identity SensorOf(std::uint16_t subVersion, std::uint16_t infoKind = 1,
                              std::uint16_t model = 37, std::uint16_t pixels = 1024) {
  sim::Identity id;
  id.subVersion = subVersion;
  id.infoKind = infoKind;
  id.modelCode = model;
  id.pixelCount = pixels;
  return id;
}
inline sim::Identity Sensor318() {
  return SensorOf(318);
}
inline sim::Identity Sensor317() {
  return SensorOf(317);
}
inline sim::Identity SensorKx316() {
  return SensorOf(316, 4, 20060, 512);
}

// Table word i of a test table: every word different from its neighbours and from the erased
// value.
inline std::uint16_t TableWord(std::size_t i) {
  return static_cast<std::uint16_t>((i * 37 + 11) % 65521);
}

using kvor::test::FrameLog;

// Connected with Connect(FrameLog::Clear), as every rig is: the sensor's log then holds only what
// the calibration panel sends.
class CalibRig : public kvor::test::Rig {
 public:
  explicit CalibRig(sim::Identity identity) : Rig(std::move(identity)) {}

  void ServiceMode() { ui.RightDoubleClick(Ctl::CalibTitle); }

  // Loads a calibration file of this text through the file button.
  std::filesystem::path Load(const std::string& text, const std::string& name = "XF-LINEAR.DAT") {
    const auto path = WriteText(app.Files.ProgramDir / name, text);
    ui.AnswerNextFileSelect(path);
    ui.Click(Ctl::CalibFileButton);
    return path;
  }

  // Loads a file of the sensor's form whose table is TableWord(i).
  void LoadTestTable() {
    const auto words = Values(2048, [](std::size_t i) { return std::int64_t{TableWord(i)}; });
    if (app.Sensor.HardwareSubVersion >= 318) {
      Load(Sectioned({"12", "34", "45000", "-1500", "56", "2048"}, words));
    } else {
      Load(List(Values(2048, [](std::size_t i) { return std::int64_t{TableWord(i)} - 32767; })));
    }
  }

  void Tick(bool info, bool table) {
    ui.SetInt(Ctl::CalibWriteInfo, info ? 1 : 0);
    ui.SetInt(Ctl::CalibWriteTable, table ? 1 : 0);
  }

  // The frames of one code the sensor received, in order.
  std::vector<sim::LoggedFrame> Frames(int code) const {
    std::vector<sim::LoggedFrame> frames;
    for (const auto& f : sensor.FrameLog()) {
      if (f.Code() == code) frames.push_back(f);
    }
    return frames;
  }

  // Table word i as the sensor's flash holds it.
  std::uint16_t FlashTableWord(std::size_t i) { return sensor.Flash()[2 + i / 256][i % 256]; }

  bool StatusShown(const std::string& text) const {
    const auto& h = ui.StatusHistory();
    return std::find(h.begin(), h.end(), text) != h.end();
  }
  int StatusCount(const std::string& text) const {
    const auto& h = ui.StatusHistory();
    return static_cast<int>(std::count(h.begin(), h.end(), text));
  }

  gui::Ui& Ui() { return ui; }
};

inline constexpr const char* kIncomplete = "X-FLASH write incomplete - please write again!";
inline constexpr const char* kTableIncomplete = "X-FLASH table incomplete - please write it again!";
inline constexpr const char* kTableLineLost =
    "Port lost - X-FLASH table incomplete: connect, write it again!";
inline constexpr const char* kPortLost = "Port lost: COM1 - waiting for it to come back ...";

}  // namespace kvor::calib::test
