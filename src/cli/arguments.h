// The command line of kvor-mz-cli as values: the port, the baud rate, the sub-command and its
// options, the help texts and the exit codes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvor::cli {

// What the tool tells its caller. Each failure has its own code, so a script can tell a typo
// from a cable from a sensor that did not answer.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailure = 1,  // the sensor answered, but not as asked (a word read back differs)
  kExitUsage = 2,    // the command line is wrong
  kExitPort = 3,     // the port cannot be opened, or went away
  kExitTimeout = 4,  // the sensor did not answer in time
  kExitSensor = 5,   // no sensor of this family on the line, or it refused
  kExitFile = 6,     // a file cannot be read, is malformed, or cannot be written
  // An X-FLASH table write was cut short or not acknowledged after the erase: the sensor's table
  // is incomplete and must be written again (whatever the cause, which the message names).
  kExitTableIncomplete = 7,
};

struct PortSpec {
  enum class Kind { Number, Device, Tcp };
  Kind kind = Kind::Number;
  int number = 1;      // COMn
  std::string device;  // a device path
  std::string host;    // tcp://HOST:PORT
  int tcpPort = 0;
};

// How the operator names a port in messages: "COM3", "/dev/ttyUSB0", "tcp://host:4001".
std::string PortNameOf(const PortSpec& port);

// "COM3", "/dev/ttyUSB0" (any path), "tcp://127.0.0.1:4001", "tcp://sensor-7.lan:4001",
// "tcp://[::1]:4001" (the host without its brackets); nothing for anything else, a host with a
// blank, a control character or a colon outside brackets included.
std::optional<PortSpec> ParsePort(std::string_view text);

// The baud-rate index (0..4) of 9600, 19200, 38400, 57600 or 115200; nothing for other rates.
std::optional<int> BaudIndexOf(std::string_view text);
int BaudRateOf(int index);

struct Options {
  std::string command;
  bool help = false;  // --help: print the command's help and do nothing else
  std::optional<PortSpec> port;
  int baudIndex = 1;  // 19200, the sensor's rate out of the box
  bool json = false;
  bool eeprom = false;
  bool csv = false;
  bool info = false;
  bool table = false;
  std::string output;  // -o FILE; empty: stdout
  std::string input;   // the command's file argument
  std::optional<long> count;
  std::optional<double> seconds;
  double interval = 1.0;
  int samples = 0;
  int newBaudIndex = -1;            // baud RATE
  std::vector<PortSpec> scanPorts;  // scan --port PORT ...: the ports to try (none: all listed)
  std::string trace;                // --trace FILE: the line traced into FILE; empty: no trace
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: a usage error, one line
};

ParseResult ParseArguments(std::span<const std::string> args);

// True for the commands that talk to a sensor (and need --port).
bool NeedsSensor(std::string_view command);

// Text from outside (an argument, a file name) as a message shows it: control characters, a line
// break above all, as \x and two hex digits, so that every message stays one line.
std::string Printable(std::string_view text);

// The tool's help, or a command's; empty for an unknown command.
std::string HelpText(std::string_view command = {});

}  // namespace kvor::cli
