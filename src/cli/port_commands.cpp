/*
 * Lists the machine's serial ports and scans ports for sensors, writing results to out as text or
 * JSON and remarks to err. A scan turns the numbered port list, or the ports the operator gave,
 * into targets, registering device names and network routes with app.ports before it runs. The
 * findings then become one JSON object or one text line per sensor, and the exit code tells
 * whether there were any.
 */
#include "cli/port_commands.h"

#include "cli/json_text.h"
#include "com232/port_names.h"
#include "program/sensor_scan.h"

namespace kvor::cli {

namespace {

std::vector<com232::NumberedPort> Listed(app::App& app) {
  return com232::NumberPorts(app.ports.ListPorts(), app.Link.GivenPorts);
}

// The ports `scan` tries, routed and named so that each number opens what the operator gave.
std::vector<program::ScanTarget> TargetsOf(app::App& app, const Options& options) {
  std::vector<program::ScanTarget> targets;
  if (options.scanPorts.empty()) {
    for (const com232::NumberedPort& row : Listed(app)) {
      if (row.given) app.ports.NameDevice(row.number, row.device);
      targets.push_back({row.number, "COM" + std::to_string(row.number), row.device, false});
    }
    return targets;
  }
  // Paths and network addresses bring no COM number, so they take one from 255 downwards: a
  // device, COM3 and a TCP address become ports 255, 3 and 254. A numbered port does not use up a
  // step.
  int named = kFirstNamedPort;
  for (const PortSpec& wanted : options.scanPorts) {
    program::ScanTarget t{0, PortNameOf(wanted), {}, false};
    switch (wanted.kind) {
      case PortSpec::Kind::Number:
        t.port = wanted.number;
        NameListedPort(app, t.port);
        t.device = com232::DeviceOf(t.port, app.Files.PortLinkDirs);
        break;
      case PortSpec::Kind::Device:
        t.port = named--;
        t.device = wanted.device;
        app.ports.NameDevice(t.port, wanted.device);
        break;
      case PortSpec::Kind::Tcp:
        t.port = named--;
        t.network = true;
        app.ports.RouteToNetwork(t.port, wanted.host, wanted.tcpPort);
        break;
    }
    targets.push_back(std::move(t));
  }
  return targets;
}

std::string FoundJson(const program::FoundSensor& s) {
  JsonObject o;
  o.Text("port", s.target.name).Text("device", s.target.device);
  if (s.target.network) {
    o.Null("baud");  // the server's own setting
  } else {
    o.Number("baud", BaudRateOf(s.baudIndex));
  }
  o.Text("family", s.family);
  // Both branches write the same keys, with null or an empty text when ours is not set, so a
  // reader of the JSON finds the fields either way.
  if (s.ours) {
    o.Number("model_code", s.modelCode).Text("model", s.model).Number("sub_version", s.subVersion);
  } else {
    o.Null("model_code").Text("model", "").Null("sub_version");
  }
  o.Text("firmware", s.firmware);
  return o.Str();
}

std::string FoundText(const program::FoundSensor& s) {
  std::string text = s.target.name;
  // The device is shown only where it adds something: COM3 on /dev/ttyUSB0 gives "COM3
  // (/dev/ttyUSB0)", while a device equal to the name is not repeated.
  if (!s.target.device.empty() && s.target.device != s.target.name) {
    text += " (" + s.target.device + ")";
  }
  text += s.target.network ? ":" : " at " + std::to_string(BaudRateOf(s.baudIndex)) + " baud:";
  text += " " + s.family;
  if (s.ours) {
    text += ", model " + std::to_string(s.modelCode) +
            (s.model.empty() ? "" : " (" + s.model + ")") + ", sub-version " +
            std::to_string(s.subVersion);
  }
  return text + ", firmware \"" + s.firmware + "\"";
}

}  // namespace

void NameListedPort(app::App& app, int port) {
  // Numbers below kFirstGivenPort return before the port list is read; a number that is not in the
  // list is left unnamed without an error.
  if (port < com232::kFirstGivenPort) return;
  for (const com232::NumberedPort& row : Listed(app)) {
    if (row.number == port) app.ports.NameDevice(port, row.device);
  }
}

int ListPorts(app::App& app, const Options& options, std::ostream& out, std::ostream& err) {
  const std::vector<com232::NumberedPort> rows = Listed(app);
  if (options.json) {
    std::vector<std::string> items;
    items.reserve(rows.size());
    for (const com232::NumberedPort& row : rows) {
      items.push_back(JsonObject()
                          .Text("port", "COM" + std::to_string(row.number))
                          .Number("number", row.number)
                          .Text("device", row.device)
                          .Text("label", row.label)
                          .Str());
    }
    out << JsonObject().Raw("ports", JsonArray(items)).Str() << '\n';
  } else {
    for (const com232::NumberedPort& row : rows) out << Printable(row.label) << '\n';
    if (rows.empty()) err << "kvor-mz-cli: no serial ports found\n";
  }
  // The flush pushes buffered output out first, so a write failure such as a full disk shows up in
  // the exit code.
  return out.flush() ? kExitOk : kExitFile;
}

int Scan(app::App& app, const Options& options, std::ostream& out, std::ostream& err,
         bool progress) {
  program::ScanPlan plan{TargetsOf(app, options), options.baudIndex};
  const program::ScanProgress show = [&](const program::ScanStep& step) {
    // The carriage return and the erase-to-end sequence rewrite one terminal line, so a shorter
    // name leaves no remains of a longer one. One is added to done: with 4 done of 10 it shows
    // (5/10).
    err << "\rkvor-mz-cli: trying " << Printable(step.target.name)
        << (step.target.network ? std::string()
                                : " at " + std::to_string(BaudRateOf(step.baudIndex)))
        << " (" << step.done + 1 << '/' << step.total << ")\x1b[K" << std::flush;
    return true;
  };
  const program::ScanResult result =
      program::ScanForSensors(app, plan, progress ? show : program::ScanProgress());
  // Wipes the progress line so that the messages below start on a clear one.
  if (progress && !plan.targets.empty()) err << "\r\x1b[K" << std::flush;
  for (const program::SkippedPort& s : result.skipped) {
    err << "kvor-mz-cli: " << Printable(s.target.name) << ": skipped: " << Printable(s.why) << '\n';
  }
  if (options.json) {
    std::vector<std::string> found;
    std::vector<std::string> skipped;
    found.reserve(result.found.size());
    skipped.reserve(result.skipped.size());
    for (const program::FoundSensor& s : result.found) found.push_back(FoundJson(s));
    for (const program::SkippedPort& s : result.skipped) {
      skipped.push_back(JsonObject()
                            .Text("port", s.target.name)
                            .Text("device", s.target.device)
                            .Text("reason", s.why)
                            .Str());
    }
    out << JsonObject().Raw("sensors", JsonArray(found)).Raw("skipped", JsonArray(skipped)).Str()
        << '\n';
  } else {
    for (const program::FoundSensor& s : result.found) out << Printable(FoundText(s)) << '\n';
  }
  out.flush();
  // One sensor is enough for success, even if ports were skipped. With none found, the JSON and
  // its empty sensor list have already been written when the failing code is returned.
  if (!result.found.empty()) return kExitOk;
  err << "kvor-mz-cli: no sensor answered on " << plan.targets.size()
      << (plan.targets.size() == 1 ? " port" : " ports") << " at any baud rate\n";
  return kExitPort;
}

}  // namespace kvor::cli
