// kvor-mz-cli's command line as a script may pass it: the input is the arguments, separated by
// zero bytes. A line is taken or refused with a one-line reason; what is taken holds only values
// the commands can use: a known command, a port for the commands that talk to a sensor, a TCP
// address of a real host and a port number that reads back the same, counts and times in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {
namespace {

using cli::PortSpec;

void CheckPort(const PortSpec& port) {
  switch (port.kind) {
    case PortSpec::Kind::Number:
      Require(port.number >= 1 && port.number <= 255, "a COM number out of range");
      break;
    case PortSpec::Kind::Device:
      Require(!port.device.empty() && port.device.front() == '/', "a device that is no path");
      break;
    case PortSpec::Kind::Tcp: {
      Require(!port.host.empty(), "a TCP address without a host");
      Require(port.host.find_first_of(" \t\r\n\"") == std::string::npos,
              "a host with a blank or a control character");
      Require(port.tcpPort >= 1 && port.tcpPort <= 65535, "a TCP port out of range");
      const bool v6 = port.host.find(':') != std::string::npos;
      const std::string again =
          "tcp://" + (v6 ? "[" + port.host + "]" : port.host) + ":" + std::to_string(port.tcpPort);
      const auto back = cli::ParsePort(again);
      Require(back && back->host == port.host && back->tcpPort == port.tcpPort,
              "a TCP address that does not read back the same");
      break;
    }
  }
}

}  // namespace
}  // namespace kvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvor;
  using namespace kvor::fuzz;
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) args.clear();
  for (const std::string& a : args) {
    if (const auto port = cli::ParsePort(a)) CheckPort(*port);
  }

  const cli::ParseResult r = cli::ParseArguments(args);
  const cli::Options& o = r.options;
  if (!r.error.empty()) {
    Require(r.error.find('\n') == std::string::npos, "a usage error of more than one line");
    return 0;
  }
  if (o.help) {
    Require(o.command.empty() || !cli::HelpText(o.command).empty(), "help for an unknown command");
    return 0;
  }
  Require(!cli::HelpText(o.command).empty(), "an unknown command taken");
  Require(!cli::NeedsSensor(o.command) || o.port.has_value(), "a sensor command without a port");
  if (o.port) CheckPort(*o.port);
  Require(o.baudIndex >= 0 && o.baudIndex <= 4, "a baud rate out of range");
  Require(!o.count || *o.count >= 1, "a count below 1");
  Require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds > 0), "a time not above 0");
  Require(std::isfinite(o.interval) && o.interval > 0, "an interval not above 0");
  if (o.command == "record") {
    Require(o.samples >= 1 && o.samples <= 32000 && !o.output.empty(),
            "a recording without its samples or file");
  }
  if (o.command == "baud") {
    Require(o.newBaudIndex >= 0 && o.newBaudIndex <= 4, "a new baud rate out of range");
  }
  return 0;
}
