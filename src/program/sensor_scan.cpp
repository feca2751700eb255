/*
 * Searches a list of ports for sensors by working through port and rate pairs, opening, probing
 * and closing one port at a time. The probe borrows the program's own link state, so a snapshot
 * taken before the first try puts it back on whichever path the search returns. Each try ends in
 * one of three outcomes, which decide whether the same port gets another rate or the search moves
 * on. Findings and skipped ports gather in one result, and a cancelled search still returns it.
 */
#include "program/sensor_scan.h"

#include <algorithm>
#include <utility>

#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "gui/model_table.h"
#include "program/identification.h"
#include "wire/frame.h"

namespace kvor::program {

namespace {

constexpr int kBaudCount = 5;
constexpr double kStepPause = 0.05;  // as the connect sequence pauses between its steps
constexpr std::string_view kOurFamily = "K-VOR-MZ";

// What the link's own state holds while the search borrows it.
struct LinkSnapshot {
  explicit LinkSnapshot(app::App& a)
      : app(a), port(a.Link.ComPort), baud(a.Link.BaudIndex), firmware(a.FirmwareText) {}
  // Running in the destructor covers the cancelled return as well as the normal one.
  ~LinkSnapshot() {
    app.Link.ComPort = port;
    app.Link.BaudIndex = baud;
    app.FirmwareText = std::move(firmware);
  }
  LinkSnapshot(const LinkSnapshot&) = delete;
  LinkSnapshot& operator=(const LinkSnapshot&) = delete;
  app::App& app;
  int port;
  int baud;
  std::string firmware;
};

// Nothing lets the next rate be tried; Found and Skip both finish the port, since another rate
// could add nothing.
enum class Try { Nothing, Found, Skip };

// One port at one rate. The port is open when this is called and is closed by the caller.
Try TryAt(app::App& app, const ScanTarget& target, int baudIndex, ScanResult& result) {
  const int port = target.port;
  // Tells a silent line from a vanished port: silence at one rate says nothing about the others,
  // while a lost port makes them pointless.
  const auto gone = [&] { return app.ports.IsLost(port) || !app.ports.IsOpen(port); };
  const auto wentAway = [&] {
    result.skipped.push_back({target, "went away"});
    return Try::Skip;
  };
  com232::SendDummyFrame(app, port);
  app.pump.Delay(kStepPause);
  if (com232::EchoCheck(app, port) != 1) return gone() ? wentAway() : Try::Nothing;
  app.pump.Delay(kStepPause);
  // ReadFirmwareInfo is handed no port, so the link has to name this one before the call.
  app.Link.ComPort = port;
  if (ReadFirmwareInfo(app) < kFirmwareTextBytes) return gone() ? wentAway() : Try::Nothing;

  FoundSensor found;
  found.target = target;
  found.baudIndex = baudIndex;
  found.family = FamilyOfFirmware(app.FirmwareText);
  found.firmware = app.FirmwareText;
  if (found.family == kOurFamily) {
    app.pump.Delay(kStepPause);
    // Into a copy: the search leaves what the program knows of its own sensor alone.
    const com232::Exchanged info =
        com232::ExchangeOn(app, port, {.code = wire::cmd::kHardwareInfo}, app::Awaited::Any());
    // An answer of another kind, or none, still lists the sensor by its firmware text, with `ours`
    // left false. Only a port lost at this point drops it from the findings.
    if (info.answered() && info.reply.kind == wire::reply::kGeneric &&
        info.reply.code == wire::cmd::kHardwareInfo) {
      wire::SensorIdentity identity;
      wire::StoreHardwareInfo(info.reply.bytes, identity);
      found.ours = true;
      found.modelCode = identity.ModelCode;
      found.subVersion = identity.HardwareSubVersion;
      found.model = ModelName(identity);
    } else if (gone()) {
      return wentAway();
    }
  }
  result.found.push_back(std::move(found));
  return Try::Found;
}

}  // namespace

double QuickWaitAt(int baudIndex) {
  constexpr double kExchangeBits = 2.0 * 36 * 10;
  constexpr double kMargin = 0.1;
  return 2.0 * kExchangeBits / com232::BaudOf(baudIndex) + kMargin;
}

std::vector<int> ScanBaudOrder(int first) {
  std::vector<int> order;
  // With first = 2 the order is 2, 0, 1, 3, 4. An index out of range is not put in front and
  // matches nothing below, so the order is plainly 0 to 4.
  if (first >= 0 && first < kBaudCount) order.push_back(first);
  for (int i = 0; i < kBaudCount; ++i) {
    if (i != first) order.push_back(i);
  }
  return order;
}

ScanResult ScanForSensors(app::App& app, const ScanPlan& plan, const ScanProgress& progress) {
  ScanResult result;
  const LinkSnapshot snapshot(app);
  const std::vector<int> rates = ScanBaudOrder(plan.firstBaudIndex);
  int total = 0;
  // One device server and two serial ports make 1 + 5 + 5 = 11 tries.
  for (const ScanTarget& t : plan.targets) total += t.network ? 1 : static_cast<int>(rates.size());
  int done = 0;
  for (const ScanTarget& target : plan.targets) {
    const int tries = target.network ? 1 : static_cast<int>(rates.size());
    for (int i = 0; i < tries; ++i) {
      const int baud = target.network ? plan.firstBaudIndex : rates[static_cast<std::size_t>(i)];
      // Asked before the port is opened, so cancelling here leaves no port of the search open.
      // `done` counts the tries already behind, starting at 0.
      if (progress && !progress({target, baud, done, total})) {
        result.cancelled = true;
        return result;
      }
      ++done;
      app.Link.BaudIndex = baud;
      const int opened = com232::OpenAndConfigure(app, target.port, baud);
      if (opened < 0) {
        // Busy, missing or not allowed: no other rate would fare better, and a port another
        // program holds is never written to.
        std::string why(com232::OpenErrorText(opened));
        if (const std::string reason = app.ports.FailureReason(target.port); !reason.empty()) {
          why = reason;
        }
        result.skipped.push_back({target, why});
        // Counts the rates left out as done, so progress still reaches the total: a failure at the
        // first of five rates adds 4 to the 1 already counted.
        done += tries - i - 1;
        break;
      }
      Try outcome = Try::Nothing;
      if (plan.quickTries) {
        const app::ShorterWaits quick(app, QuickWaitAt(baud));
        outcome = TryAt(app, target, baud, result);
      } else {
        outcome = TryAt(app, target, baud, result);
      }
      app.ports.Close(target.port);
      if (outcome != Try::Nothing) {
        done += tries - i - 1;
        break;
      }
    }
  }
  return result;
}

std::string FamilyOfFirmware(std::string_view firmware) {
  constexpr std::size_t kPrefix = 6;  // "K-VOR-"
  // In "K-VOR-MZ-V3.18" the search starts at index 6 and stops at the '-' at index 8, giving
  // "K-VOR-MZ". A text with no separator from there on, or one shorter than the prefix, comes back
  // whole.
  return std::string(firmware.substr(0, firmware.find_first_of("- ", kPrefix)));
}

std::string ModelName(const wire::SensorIdentity& sensor) {
  const auto model = gui::FindModel(sensor.InfoKind, sensor.ModelCode, sensor.HardwareSubVersion);
  if (!model) return {};
  std::string text;
  for (const std::string_view line : model->lines) {
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

}  // namespace kvor::program
