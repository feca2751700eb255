// kvor-mz-cli: the program's operations from the command line, on the Qt serial layer and event
// loop without a window.
#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/memory_ui.h"
#ifdef KVOR_WITH_MQTT
#include "cli/mqtt_stream.h"
#endif
#include "cli/port_commands.h"
#include "cli/stop_signal.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "program/file_homes.h"
#include "program/lifecycle.h"

namespace {

// The number a device given by its path is opened under; COMn keeps its own number.
constexpr int kNamedDevicePort = 1;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kvor;
#ifdef KVOR_WITH_MQTT
  // Before anything else reads the environment, and whatever the command.
  const std::optional<std::string> mqttPassword = cli::TakePasswordFromEnvironment();
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "kvor-mz-cli " << program::kVersionText << '\n';
    return cli::kExitOk;
  }
  const cli::ParseResult parsed =
      cli::ParseArguments(args, {Variable("KVOR_MZ_PORT"), Variable("KVOR_MZ_BAUD")});
  const cli::Options& options = parsed.options;
  if (options.help) {
    std::cout << cli::HelpText(options.command);
    return cli::kExitOk;
  }
  if (!parsed.error.empty()) {
    std::cerr << "kvor-mz-cli: " << parsed.error << '\n';
    return cli::kExitUsage;
  }

  int port = kNamedDevicePort;
  std::string portName;
  if (options.port) {
    const cli::PortSpec& target = *options.port;
    switch (target.kind) {
      case cli::PortSpec::Kind::Tcp:
        portName = "tcp://" + target.host + ':' + std::to_string(target.tcpPort);
        break;
      case cli::PortSpec::Kind::Number:
        port = target.number;
        portName = "COM" + std::to_string(target.number);
        break;
      case cli::PortSpec::Kind::Device:
        portName = target.device;
        break;
    }
  }

  QCoreApplication application(argc, argv);
  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdU16String();
  cli::MemoryUi ui;
  // COMn is the simulator's link beside the tool or, installed, in the user's folder, as in the
  // window.
  const program::FileHomes homes = program::ChooseFileHomes(
      programDir, program::FolderWritable(programDir), program::UserFoldersFromEnvironment());
  com232::QtSerialPorts ports(homes.portLinkDirs);
  app::QtEventPump pump;
  if (options.port && options.port->kind == cli::PortSpec::Kind::Device) {
    ports.NameDevice(port, options.port->device);
  }
  app::App app(ui, ports, pump);
  app.Files.ProgramDir = programDir;
  app.Files.PortLinkDirs = homes.portLinkDirs;
  if (options.port && options.port->kind == cli::PortSpec::Kind::Tcp) {
    // The link is a serial device server: the port number is routed to it, as the window does
    // for its TCP/IP link type.
    app.Link.CommType = 1;
    app.Link.IpAddress = options.port->host;
    app.Link.TcpPortText = std::to_string(options.port->tcpPort);
    com232::RouteLink(app, port);
  }
  if (options.port && options.port->kind == cli::PortSpec::Kind::Number) {
    cli::NameListedPort(app, port);
  }

  cli::Output output{std::cout, std::cerr, isatty(STDERR_FILENO) != 0};
#ifdef KVOR_WITH_MQTT
  // The broker first: a stream that cannot reach it does not start measuring.
  cli::MqttStreamStart stream;
  if (!options.mqtt.empty()) {
    stream = cli::StartMqttStream(options, mqttPassword, std::cerr);
    if (!stream.sink) return stream.code;
    output.frames = stream.sink.get();
  }
#else
  if (!options.mqtt.empty()) {
    std::cerr << "kvor-mz-cli: --mqtt: this build of the tool has no MQTT\n";
    return cli::kExitUsage;
  }
#endif
  if (options.command == "run" || options.command == "video") cli::CatchStopSignals();
  const int result = cli::RunCommand(app, ui, options, port, portName, output);
  ports.Close(port);
  return result;
}
