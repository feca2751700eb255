/*
 * Builds sensor identities for the three parameter layouts and joins the fakes, the virtual clock
 * and an App into a rig. A test gets a known sensor in one of two ways: Connect opens the port and
 * runs the real exchange, while AsIfIdentified writes the identity into the App and has Reprofile
 * derive the profile from it.
 */
#include "support/rig.h"

#include "com232/port_setup.h"
#include "program/dispatch.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "sim/parameter_layout.h"

namespace kvor::test {

namespace {

constexpr int kPort = 1;

char NameOf(int layoutIndex) {
  return static_cast<char>('A' + layoutIndex);
}

// The failure does not end the test, and the identity is returned as asked for: LayoutA(318) is
// reported as layout B and the test runs on with it.
sim::Identity Checked(sim::Identity id, sim::Layout layout) {
  const sim::Layout actual = sim::LayoutOf(id.modelCode, id.subVersion);
  if (actual != layout) {
    ADD_FAILURE() << "model " << id.modelCode << " at sub-version " << id.subVersion
                  << " is a sensor of layout " << NameOf(static_cast<int>(actual)) << ", not "
                  << NameOf(static_cast<int>(layout));
  }
  return id;
}

}  // namespace

sim::Identity LayoutA(std::uint16_t subVersion) {
  sim::Identity id;
  id.modelCode = 37;
  id.subVersion = subVersion;
  return Checked(id, sim::Layout::A);
}

sim::Identity LayoutB(std::uint16_t subVersion) {
  sim::Identity id;
  id.modelCode = 37;
  id.subVersion = subVersion;
  return Checked(id, sim::Layout::B);
}

sim::Identity LayoutC(std::uint16_t subVersion) {
  sim::Identity id;
  id.infoKind = 4;
  id.modelCode = 20060;
  id.pixelCount = 512;
  id.subVersion = subVersion;
  return Checked(id, sim::Layout::C);
}

Rig::Rig(sim::Identity identity, Start start) : sensor(std::move(identity)) {
  ports.Attach(kPort, sensor);
  ui.SetPump(&pump);
  app.Files.ProgramDir = programDir.path();
  // The operator's actions on the fake reach the program's callbacks, as the window's do.
  ui.onEvent = [this](gui::Ctl ctl, gui::Event event) { program::Dispatch(app, ctl, event); };
  // Start::Bare leaves out only the defaults; the hooks and the event wiring are in place either
  // way.
  program::InstallProgramHooks(app);
  if (start == Start::Defaults) program::LoadDefaults(app);
}

bool Rig::Connect(FrameLog log) {
  if (com232::OpenSerialPort(app, kPort, app.Link.BaudIndex) != 0) return false;
  program::ConnectSensor(app, kPort);
  if (log == FrameLog::Clear) sensor.ClearFrameLog();
  return true;
}

// Only the App is changed. The simulated sensor keeps its own identity and would answer with that
// one if asked over the line.
void Rig::AsIfIdentified(wire::Layout layout, std::optional<std::uint16_t> subVersion) {
  sim::Identity id;
  switch (layout) {
    case wire::Layout::A:
      id = subVersion ? LayoutA(*subVersion) : LayoutA();
      break;
    case wire::Layout::B:
      id = subVersion ? LayoutB(*subVersion) : LayoutB();
      break;
    case wire::Layout::C:
      id = subVersion ? LayoutC(*subVersion) : LayoutC();
      break;
  }
  app.Sensor.HardwareSubVersion = id.subVersion;
  app.Sensor.ModelCode = id.modelCode;
  Reprofile(app, layout == wire::Layout::C ? wire::HardwareType::KxLine : wire::HardwareType::Edge);
}

void Reprofile(app::App& app, std::optional<wire::HardwareType> type) {
  wire::SensorProfile before = app.Profile;
  if (type) before.type = *type;
  // The identity without its info kind finds no model: the type stays the one given.
  wire::SensorIdentity sensor = app.Sensor;
  // Changed in a copy, so App::Sensor keeps its info kind.
  sensor.InfoKind = 0;
  wire::SensorProfile profile = wire::ProfileOf(sensor, before);
  // These fields are put back over what ProfileOf made. After AsIfIdentified with layout C the
  // pixel count is therefore still the earlier one, not the 512 of LayoutC.
  profile.pixelCount = before.pixelCount;
  profile.pixelsPerSample = before.pixelsPerSample;
  profile.videoMax = before.videoMax;
  profile.modelTables = before.modelTables;
  profile.measures = before.measures;
  app.Profile = profile;
}

std::vector<int> Rig::ReceivedCodes() const {
  std::vector<int> codes;
  for (const auto& f : sensor.FrameLog()) codes.push_back(f.Code());
  return codes;
}

}  // namespace kvor::test
