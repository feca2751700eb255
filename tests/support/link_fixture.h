// An App wired to a simulated sensor on COM1 through the test seams, on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/lifecycle.h"
#include "sim/sensor_model.h"
#include "support/fake_ui.h"
#include "support/sim_ports.h"
#include "support/virtual_pump.h"

namespace kvor::test {

class LinkFixture : public ::testing::Test {
 protected:
  explicit LinkFixture(sim::Identity identity = {}) : sensor(identity) {
    ports.Attach(1, sensor);
    app::LoadDefaults(app);
  }

  // The command codes the sensor received, in order.
  std::vector<int> ReceivedCodes() const {
    std::vector<int> codes;
    for (const auto& f : sensor.FrameLog()) codes.push_back(f.Code());
    return codes;
  }

  FakeUi ui;
  VirtualPump pump;
  SimPorts ports{pump};
  sim::SensorModel sensor;
  app::App app{ui, ports, pump};
};

}  // namespace kvor::test
