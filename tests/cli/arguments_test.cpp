/*
 * Checks how command-line words become options, and what a usage error says when they do not. Port
 * texts go straight to ParsePort, while whole command lines go through ParseArguments, which
 * returns the options together with an error that is empty on success. Most lines are written as
 * plain text and cut up by Words. The test of control characters builds its argument lists by
 * hand, because cutting at whitespace would swallow the very line breaks it is about.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kvor::cli {
namespace {

// Cuts at whitespace and knows no quoting, so no word can be empty or hold a blank. An empty line
// gives an empty list, which is how the "no command" case is made.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(PortOption, NamesAComNumberADevicePathOrATcpAddress) {
  struct Case {
    const char* text;
    bool valid;
    PortSpec::Kind kind;
    int number;
    const char* device;
    const char* host;
    int tcpPort;
  };
  // Refused rows carry fillers after the flag, which are not compared. The brackets of an IPv6
  // host are taken off, "[::1]" giving "::1"; without them the host's colons could not be told
  // from the one before the port. 70000 lies above 65535, the highest TCP port.
  const Case cases[] = {
      {"COM1", true, PortSpec::Kind::Number, 1, "", "", 0},
      {"COM255", true, PortSpec::Kind::Number, 255, "", "", 0},
      {"/dev/ttyUSB0", true, PortSpec::Kind::Device, 0, "/dev/ttyUSB0", "", 0},
      {"tcp://127.0.0.1:4001", true, PortSpec::Kind::Tcp, 0, "", "127.0.0.1", 4001},
      {"COM0", false, {}, 0, "", "", 0},
      {"COM256", false, {}, 0, "", "", 0},
      {"COM1x", false, {}, 0, "", "", 0},
      {"ttyUSB0", false, {}, 0, "", "", 0},
      {"tcp://127.0.0.1", false, {}, 0, "", "", 0},
      {"tcp://:4001", false, {}, 0, "", "", 0},
      {"tcp://127.0.0.1:70000", false, {}, 0, "", "", 0},
      {"tcp://sensor-7.lan:4001", true, PortSpec::Kind::Tcp, 0, "", "sensor-7.lan", 4001},
      {"tcp://[::1]:4001", true, PortSpec::Kind::Tcp, 0, "", "::1", 4001},
      {"tcp://::1:4001", false, {}, 0, "", "", 0},
      {"tcp://[]:4001", false, {}, 0, "", "", 0},
      {"tcp://[::1]x:4001", false, {}, 0, "", "", 0},
      {"tcp://a b:4001", false, {}, 0, "", "", 0},
      {"tcp://a\x1b[2J:4001", false, {}, 0, "", "", 0},
      {"tcp://127.0.0.1:+4001", false, {}, 0, "", "", 0},
      {"tcp://127.0.0.1:04001x", false, {}, 0, "", "", 0},
      {"", false, {}, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    const auto target = ParsePort(c.text);
    // Ends the whole test at the first mismatch, so past the next line the target is sure to hold
    // a value and may be dereferenced.
    ASSERT_EQ(target.has_value(), c.valid) << c.text;
    if (!target) continue;
    EXPECT_EQ(target->kind, c.kind) << c.text;
    if (c.kind == PortSpec::Kind::Number) {
      EXPECT_EQ(target->number, c.number) << c.text;
    }
    // Compared for each kind of port, so the fields that belong to another kind must stay empty or
    // 0: COM1 has no device, host or TCP port.
    EXPECT_EQ(target->device, c.device) << c.text;
    EXPECT_EQ(target->host, c.host) << c.text;
    EXPECT_EQ(target->tcpPort, c.tcpPort) << c.text;
  }
}

TEST(CommandLine, TakesEachCommandsOwnOptionsAndRefusesTheRest) {
  struct Case {
    const char* line;
    const char* error;  // a part of the usage error, or "" for none
  };
  // Options may stand before or after the command's own argument. The rows for send show that it
  // takes exactly one file: both none and two end in its usage text.
  const Case cases[] = {
      {"identify --port COM1 --json", ""},
      {"get --port COM2 --eeprom -o p.ini", ""},
      {"send p.ini --port COM1 --eeprom", ""},
      {"run --port COM1 --count 5 --seconds 2.5", ""},
      {"record --port COM1 --interval 0.5 --samples 10 -o r.DAT --csv", ""},
      {"record-csv r.DAT -o r.csv", ""},
      {"flash-write xf.dat --port COM1 --table", ""},
      {"baud 57600 --port COM1 --baud 9600", ""},
      {"", "no command"},
      {"sing --port COM1", "unknown command"},
      {"identify", "needs --port"},
      {"identify --port", "--port needs a value"},
      {"identify --port ttyS0", "is not COMn"},
      {"identify --port COM1 --eeprom", "not an option of identify"},
      {"run --port COM1 --count -3", "--count"},
      {"run --port COM1 --seconds 0", "--seconds"},
      {"send --port COM1", "usage:"},
      {"send a.ini b.ini --port COM1", "usage:"},
      {"get extra --port COM1", "takes no argument"},
      {"record --port COM1 --interval 1 -o r.DAT", "--samples"},
      {"record --port COM1 --samples 40000 -o r.DAT", "1 to 32000"},
      {"baud 1200 --port COM1", "baud needs"},
      {"identify --port COM1 --baud 1200", "--baud needs"},
      {"baud 57600 --port tcp://127.0.0.1:4001", "serial speed is set on the server itself"},
      {"identify --port tcp://127.0.0.1:4001", ""},
      {"run --port COM1 --trace t.txt --count 2", ""},
      {"run --port COM1 --trace", "--trace needs a file name"},
      {"record-csv r.DAT --trace t.txt", "not an option of record-csv"},
      {"scan --port COM3 --trace t.txt", ""},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseArguments(Words(c.line));
    // The empty text needs its own branch: searching for "" succeeds at position 0 in whatever
    // string, so a row that expects no error would pass with one.
    if (*c.error == '\0') {
      EXPECT_EQ(r.error, "") << c.line;
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.line << " -> " << r.error;
    }
  }
}

TEST(CommandLine, OptionsCarryTheirValues) {
  const ParseResult run = ParseArguments(Words("run --port COM4 --baud 115200 --count 7"));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.options.port->number, 4);
  // The options hold an index and not the rate, so it is turned back into a rate before comparing.
  EXPECT_EQ(BaudRateOf(run.options.baudIndex), 115200);
  EXPECT_EQ(run.options.count, 7);
  EXPECT_FALSE(run.options.seconds);

  EXPECT_EQ(run.options.trace, "") << "no trace unless asked for";
  EXPECT_EQ(ParseArguments(Words("identify --trace line.txt --port COM1")).options.trace,
            "line.txt");

  // The rate to change to and the rate to talk at are separate: the command's argument fills
  // newBaudIndex and leaves baudIndex at its default.
  const ParseResult baud = ParseArguments(Words("baud 38400 --port COM1"));
  EXPECT_EQ(BaudRateOf(baud.options.newBaudIndex), 38400);
  EXPECT_EQ(BaudRateOf(baud.options.baudIndex), 19200) << "the sensor's rate out of the box";

  const ParseResult help = ParseArguments(Words("send --help"));
  EXPECT_EQ(help.error, "") << "help needs neither the file nor the port";
  EXPECT_TRUE(help.options.help);
}

// Found by fuzzing: an argument with a line break made a usage error of two lines. Whatever an
// argument holds, the error stays one line, and says which argument it was.
TEST(CommandLine, AUsageErrorStaysOneLineWhateverTheArgumentHolds) {
  const std::vector<std::vector<std::string>> lines = {
      {"e\n"},
      {"identify", "--port", "COM1\r\nx"},
      {"run", "--port", "COM1", "--\x1b[2J"},
      {"identify", "--port", "COM1", "extra\n"},
  };
  for (const auto& line : lines) {
    const ParseResult r = ParseArguments(line);
    // An empty error would pass the search below without showing anything, so it is ruled out
    // first. The last word of each list is the offending one.
    ASSERT_FALSE(r.error.empty()) << line.back();
    EXPECT_EQ(r.error.find_first_of("\r\n\x1b"), std::string::npos) << r.error;
  }
  // The line break, byte 0x0a, comes out as the four visible characters \x0a.
  EXPECT_EQ(ParseArguments(std::vector<std::string>{"e\n"}).error,
            "unknown command 'e\\x0a' (kvor-mz-cli --help lists them)");
  EXPECT_EQ(Printable("a\tb\x7f"), "a\\x09b\\x7f");
}

}  // namespace
}  // namespace kvor::cli
