// An App wired to a simulated sensor on COM1 through the test seams, on a virtual clock, with a
// program directory of its own: no real time passes and no file lands outside that directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app.h"
#include "sim/sensor_model.h"
#include "support/fake_ui.h"
#include "support/sim_ports.h"
#include "support/temp_dir.h"
#include "support/virtual_pump.h"
#include "wire/parameter_set.h"

namespace kvor::test {

// Simulated sensors of the three parameter layouts. The sub-version has to keep the layout
// (A below 318, B from 318; C is chosen by the model code at any sub-version); one that does not
// is reported as a test failure, here and in Rig::AsIfIdentified.
sim::Identity LayoutA(std::uint16_t subVersion = 317);  // edge model 37
sim::Identity LayoutB(std::uint16_t subVersion = 318);  // edge model 37
sim::Identity LayoutC(std::uint16_t subVersion = 316);  // KX model 20060: info kind 4, 512 pixels

// What the rig has done to the App when the test starts.
enum class Start : std::uint8_t {
  Defaults,  // program::LoadDefaults, as every start of the program
  Bare,      // nothing: the App as constructed, for tests of one binding that set what they read
};

// App::Profile made again from App::Sensor as it stands, as the connect sequence makes it, but
// without the model table: the hardware type is `type` (or stays), the pixel count and the video
// full scale stay as the profile has them. For tests that set the identity by hand.
void Reprofile(app::App& app, std::optional<wire::HardwareType> type = std::nullopt);

// What Rig::Connect leaves in the sensor's frame log.
enum class FrameLog : std::uint8_t {
  Keep,   // the connect sequence's frames, for tests of the connect sequence itself
  Clear,  // nothing: the log starts with what the test's own operation sends
};

struct Rig {
  explicit Rig(sim::Identity identity = {}, Start start = Start::Defaults);
  explicit Rig(Start start) : Rig(sim::Identity{}, start) {}
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Opens COM1 at the App's rate setting and runs the connect sequence against the sensor, as
  // the program's start does; false when the port did not open. The outcome is on the status
  // line and in what the App knows of the sensor. The one way every test connects a rig.
  [[nodiscard]] bool Connect(FrameLog log = FrameLog::Keep);
  // What the App knows of its sensor as if one of `layout` had been identified (sub-version,
  // model code and type), without a line and without the model table; the sub-version defaults
  // to the one of LayoutA/B/C.
  void AsIfIdentified(wire::Layout layout, std::optional<std::uint16_t> subVersion = {});

  // The command codes the sensor received, in order.
  std::vector<int> ReceivedCodes() const;

  TempDir programDir{"app"};  // App::ProgramDir; removed with the rig
  FakeUi ui;
  VirtualPump pump;
  SimPorts ports{pump};
  sim::SensorModel sensor;  // on COM1
  app::App app{ui, ports, pump};
};

// A gtest fixture around a Rig, with its parts under their usual names.
class LinkFixture : public ::testing::Test {
 protected:
  explicit LinkFixture(sim::Identity identity = {}, Start start = Start::Defaults)
      : rig_(std::move(identity), start) {}
  explicit LinkFixture(Start start) : rig_(start) {}

  [[nodiscard]] bool Connect(FrameLog log = FrameLog::Keep) { return rig_.Connect(log); }
  void AsIfIdentified(wire::Layout layout, std::optional<std::uint16_t> subVersion = {}) {
    rig_.AsIfIdentified(layout, subVersion);
  }
  std::vector<int> ReceivedCodes() const { return rig_.ReceivedCodes(); }

 private:
  Rig rig_;

 protected:
  FakeUi& ui = rig_.ui;
  VirtualPump& pump = rig_.pump;
  SimPorts& ports = rig_.ports;
  sim::SensorModel& sensor = rig_.sensor;
  app::App& app = rig_.app;
};

}  // namespace kvor::test
