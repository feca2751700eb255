// An App wired to a simulated sensor on COM1 through the test seams, on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "program/lifecycle.h"
#include "sim/sensor_model.h"
#include "support/fake_ui.h"
#include "support/sim_ports.h"
#include "support/temp_dir.h"
#include "support/virtual_pump.h"

namespace kvor::test {

// The whole set-up: a FakeUi, the virtual clock, a sensor on COM1 and the App, with a program
// directory of its own so no App sees another's settings file.
struct Rig {
  explicit Rig(sim::Identity identity = {}) : sensor(std::move(identity)) {
    ports.Attach(1, sensor);
    app.ProgramDir = programDir.path();
    program::LoadDefaults(app);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The command codes the sensor received, in order.
  std::vector<int> ReceivedCodes() const {
    std::vector<int> codes;
    for (const auto& f : sensor.FrameLog()) codes.push_back(f.Code());
    return codes;
  }

  TempDir programDir{"app"};  // App::ProgramDir; removed with the rig
  FakeUi ui;
  VirtualPump pump;
  SimPorts ports{pump};
  sim::SensorModel sensor;
  app::App app{ui, ports, pump};
};

class LinkFixture : public ::testing::Test {
 protected:
  explicit LinkFixture(sim::Identity identity = {}) : rig_(std::move(identity)) {}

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
