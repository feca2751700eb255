/*
 * Turns the command line and two environment settings into one checked set of options, and builds
 * the help texts. A constant command table drives it: the parser looks the command word up there
 * and takes from its entry whether a port is needed and how many positional words are allowed, and
 * the help prints the same entry. Parsing runs in stages: gather options standing before the
 * command, check them together with those after it, fill gaps from the environment, then test
 * combinations. The first problem found ends the parse with a message. Nothing here opens a port
 * or a file.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "wire/text_number.h"

namespace kvor::cli {

namespace {

// A rate's position in this array is the index that the options carry, so reordering it changes
// what a stored index means. Error messages and help texts spell the rates out themselves and have
// to be changed along with it.
constexpr std::array<int, 5> kBaudRates = {9600, 19200, 38400, 57600, 115200};

// One row per command, read by both the parser and the help. The views refer to string literals,
// so a pointer to a row stays usable for the whole run of the program.
struct CommandSpec {
  std::string_view name;
  bool sensor;             // talks to a sensor: needs --port
  int files;               // positional arguments it takes (0 or 1)
  std::string_view usage;  // after "kvor-mz-cli "
  std::string_view text;   // what it does, and its options
};

// The size has to follow the number of rows. Too many rows fail to compile, but too few leave a
// blank row at the end, which the general help would print and which an empty command word would
// match. A new command's options also need their branches in ParseArguments and, for --json, an
// entry in TakesJson.
constexpr std::array<CommandSpec, 13> kCommands = {{
    {"identify", true, 0, "identify --port PORT [--baud RATE] [--json]",
     "Identifies the sensor: model, family, sub-version, pixel count and firmware text.\n"
     "  --json   one JSON object instead of text: {\"model_code\", \"model\", \"family\",\n"
     "           \"type\", \"sub_version\", \"pixels\", \"firmware\"}\n"},
    {"get", true, 0, "get --port PORT [--eeprom] [-o FILE] [--json]",
     "Reads the sensor's parameter set (RAM, or EEPROM with --eeprom) and writes it as a\n"
     "parameter file to FILE, or to standard output.\n"
     "  --json   one JSON object instead of the parameter file: {\"layout\", \"source\",\n"
     "           \"sections\": {SECTION: {NAME: value}}}; layout is \"A\", \"B\" or \"C\", source\n"
     "           \"RAM\" or \"EEPROM\", sections and names as the parameter file has them\n"},
    {"send", true, 1, "send FILE --port PORT [--eeprom] [--json]",
     "Sends a parameter file to the sensor's RAM (or EEPROM), reads it back and reports every\n"
     "parameter that differs. A file for another kind of sensor, one that lacks a parameter\n"
     "of the sensor, holds one that cannot be read, or one outside the range its control on\n"
     "the panels keeps, is refused before anything is sent.\n"
     "  --json   one JSON object of the read-back: {\"target\", \"unchanged\", \"differences\":\n"
     "           [{\"parameter\", \"record\", \"word\", \"sent\", \"read\"}]}; target is \"RAM\" "
     "or\n"
     "           \"EEPROM\", record 0 (para0) or 1 (para1); exit code 1 when any differs\n"},
    {"diff", true, 1, "diff FILE --port PORT [--json]",
     "Compares a parameter file with the sensor's parameter set (RAM) and prints each\n"
     "parameter that differs, as the panels show it: millimetres, the slope in micrometres\n"
     "per pixel. Sends nothing. Exit code 0 when they are the same, 1 when they differ, 6 when\n"
     "the file cannot be read or is for another kind of sensor.\n"
     "  --json   one JSON object: {\"same\", \"differences\": [{\"parameter\", \"sensor\",\n"
     "           \"file\"}]}; values as text in the panels' units, file \"(not in the file)\"\n"
     "           for a parameter the file lacks\n"},
    {"run", true, 0, "run --port PORT [--count N | --seconds S] [--json] [--mqtt URL]",
     "Prints measurement frames as CSV: a header line, then one row per frame: time_s (seconds\n"
     "since the first request), the frame's values, and time (the PC's clock when the frame\n"
     "came, ISO 8601 in UTC). Stops after N frames or S seconds; without either it measures\n"
     "until stopped (Ctrl+C, SIGINT or SIGTERM) and then ends with exit code 0, every frame\n"
     "that came printed.\n"
     "  --json   one JSON object per line and frame: {\"frame\", \"time\", \"elapsed_s\",\n"
     "           \"measured_value_pixel\", \"measured_value_mm\", \"left_edge_pixel\",\n"
     "           \"right_edge_pixel\", \"upper_tol_mm\", \"lower_tol_mm\", \"analog_value\",\n"
     "           \"maximum\", \"minimum\", \"out0\", \"out1\"}, with \"power\" or\n"
     "           \"integration_time_ms\" when the sensor regulates it: the values and decimals\n"
     "           of the window's displays\n"
     "  --mqtt mqtt://HOST[:PORT]/TOPIC\n"
     "           also publish every frame, as the JSON object above, on TOPIC (mqtts:// for\n"
     "           TLS; port 1883, 8883 for mqtts). A broker that cannot be reached at the start\n"
     "           ends the command with exit code 3 and its reason; a broker lost while\n"
     "           measuring is connected again while measuring goes on, and frames that could\n"
     "           not be published are counted on standard error and end with exit code 8\n"
     "  --mqtt-ca FILE   mqtts: the authority the broker's certificate is from (PEM)\n"
     "  --mqtt-qos 0|1   the messages' quality of service (default 0)\n"
     "  --mqtt-user NAME the broker's user; the password is the first line of\n"
     "           --mqtt-password-file FILE, or else KVOR_MZ_MQTT_PASSWORD; never on the\n"
     "           command line, never printed\n"},
    {"video", true, 0, "video --port PORT [--count N] [--json]",
     "Prints video lines as CSV: one row per line with its number, time_s, one column per\n"
     "pixel sample, and time (ISO 8601 in UTC) (default: 1 line).\n"
     "  --json   one JSON object per line and video line: {\"line\", \"time\", \"elapsed_s\",\n"
     "           \"samples\": [...]}\n"},
    {"record", true, 0, "record --port PORT --interval S --samples N -o FILE [--csv | --json]",
     "Records N samples, one every S seconds, into FILE in the recorder file format, or with\n"
     "--csv as a CSV file whose time and elapsed_s columns are the measured times: the PC's\n"
     "clock when each sample's reply was complete (at an interval shorter than an exchange\n"
     "the samples come one exchange apart). FILE must not exist yet.\n"
     "  --json   FILE as JSON lines, one object per sample: {\"sample\", \"time\",\n"
     "           \"elapsed_s\"} and the recorder file's columns by their names (\"M-VALUE\",\n"
     "           ...), the times measured as with --csv\n"},
    {"record-csv", false, 1, "record-csv RECORDFILE [-o FILE]",
     "Converts a recorder file to CSV, to FILE or standard output: UTF-8, the header lines\n"
     "as named fields, then one row per sample. A recorder file holds no measured times, so\n"
     "the time columns are nominal: nominal_time (ISO 8601) and nominal_elapsed_s are the\n"
     "start plus the sample's number times the interval, to the microsecond; a note says why\n"
     "when they cannot be shown. Text cells that a spreadsheet would take for a formula\n"
     "(=, +, -, @) begin with an apostrophe. FILE is replaced whole, never the recorder\n"
     "file itself; a recorder file is at most 2 MB (32000 rows).\n"},
    {"flash-write", true, 1, "flash-write CALIBFILE --port PORT [--info] [--table]",
     "Writes a calibration file into the sensor's X-FLASH: the information block (--info),\n"
     "the linearisation table (--table), or both when neither is given. Each step counts only\n"
     "when the sensor acknowledges it under the step's own code; the information block is read\n"
     "back and compared word by word (a table cannot be read back). A table write that stops\n"
     "or fails after the erase ends with exit code 7: the sensor's table is then incomplete\n"
     "and must be written again.\n"},
    {"flash-read", true, 0, "flash-read --port PORT [--json]",
     "Reads the calibration information block from the sensor's X-FLASH.\n"
     "  --json   one JSON object: {\"words\": [...], \"start_um\", \"span_um\"}\n"},
    {"ports", false, 0, "ports [--json]",
     "Lists the serial ports present with the COM numbers that reach them, as the window's\n"
     "connection dialog lists them: one line each, the number, the device it opens and what the\n"
     "device says of itself.\n"
     "  --json   one object: {\"ports\": [{\"port\", \"number\", \"device\", \"label\"}]}\n"},
    {"scan", false, 0, "scan [--port PORT ...] [--baud RATE] [--json] [--trace FILE]",
     "Looks for sensors on the ports given (every port 'ports' lists when none is), each at\n"
     "every baud rate, the one --baud names first (19200 unless it or KVOR_MZ_BAUD names\n"
     "another), with the echo check and the firmware read; a device server (tcp://) is tried\n"
     "once. Lists each sensor found: port, device, baud rate, family, model and firmware text.\n"
     "A port that cannot be opened (another program holds it) is skipped and named on standard\n"
     "error. Exit code 0 when a sensor was found, 3 when none was.\n"
     "  --port PORT   a port to try (COMn, a device path or tcp://HOST:PORT); again for more\n"
     "  --baud RATE   the rate tried first\n"
     "  --trace FILE  write every frame sent and received into FILE (for service)\n"
     "  --json   one object: {\"sensors\": [{\"port\", \"device\", \"baud\", \"family\",\n"
     "           \"model_code\", \"model\", \"sub_version\", \"firmware\"}], \"skipped\":\n"
     "           [{\"port\", \"device\", \"reason\"}]}; model_code and sub_version are null\n"
     "           for a sensor of another family\n"},
    {"baud", true, 1, "baud RATE --port PORT [--baud RATE]",
     "Changes the sensor's baud rate (9600, 19200, 38400, 57600, 115200); --baud is the rate\n"
     "it talks at now. Not over tcp://: a device server's serial speed is set on the server.\n"},
}};

// As the window hides its baud-rate controls on a TCP/IP link, and why.
constexpr std::string_view kNoBaudOverTcp =
    "baud is refused over tcp://: a device server's serial speed is set on the server itself, "
    "so TCP/IP offers no baud rate";

// Goes into the general help and behind the text of each command marked as talking to a sensor.
// The scan command is not marked so, which is why its own row describes --port, --baud and
// --trace.
constexpr std::string_view kPortHelp =
    "  --port PORT   COMn, a device path (/dev/ttyUSB0), or tcp://HOST:PORT (default:\n"
    "                KVOR_MZ_PORT)\n"
    "  --baud RATE   the line's baud rate (default: KVOR_MZ_BAUD, else 19200)\n"
    "  --trace FILE  write every frame sent to and received from the sensor into FILE, one\n"
    "                line each with its time (for service; replaces FILE)\n"
    "  These options, and --json, may stand before the command as well as after it.\n";

constexpr std::string_view kEnvironmentHelp =
    "Environment:\n"
    "  KVOR_MZ_PORT   the port when no --port is given (scan tries every port unless told)\n"
    "  KVOR_MZ_BAUD   the baud rate when no --baud is given\n"
    "  KVOR_MZ_MQTT_PASSWORD\n"
    "                 the password of run --mqtt-user when no --mqtt-password-file is given\n";

// The options that may stand before the command; true for those that take a value.
std::optional<bool> CommonOption(std::string_view arg) {
  // Tells only how many words to take. Whether the command accepts the option is settled later:
  // "--port COM3 ports" gets past this point and is then refused, because ports has no --port.
  if (arg == "--port" || arg == "--baud" || arg == "--trace") return true;
  if (arg == "--json") return false;
  // An empty result means the word may not stand before the command. Callers have to test for that
  // first, since a present false is also a valid answer.
  return std::nullopt;
}

// Commands not listed here (record-csv, flash-write and baud) refuse --json as an unknown option,
// even when it stands before the command.
bool TakesJson(std::string_view command) {
  constexpr std::string_view kJson[] = {"identify", "get",    "send",       "diff",  "run",
                                        "video",    "record", "flash-read", "ports", "scan"};
  return std::find(std::begin(kJson), std::end(kJson), command) != std::end(kJson);
}

const CommandSpec* FindCommand(std::string_view name) {
  // The match is exact and case-sensitive, so "Run" is not found. A null result is how callers
  // learn that the command is unknown.
  const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                               [&](const CommandSpec& c) { return c.name == name; });
  return it == kCommands.end() ? nullptr : &*it;
}

using wire::NumberOf;

// A host as a name or an IPv4 address (letters, digits, '.', '-', '_'), or an IPv6 address in
// brackets; the brackets are dropped. Nothing for anything else: a blank, a control character or
// a stray colon is no host and would only come back in a message.
std::optional<std::string> HostOf(std::string_view text) {
  // The limit applies to a name and to the text inside brackets alike.
  constexpr std::size_t kLongestHost = 253;
  const auto any = [](std::string_view t, std::string_view allowed) {
    return !t.empty() && t.size() <= kLongestHost &&
           t.find_first_not_of(allowed) == std::string_view::npos;
  };
  constexpr std::string_view kNameChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_";
  // More than two characters are asked for so that "[]" does not come in here; it then fails the
  // name test below, as brackets are not among the name characters.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    const std::string_view inner = text.substr(1, text.size() - 2);
    // The colon is required, so a plain name in brackets is refused. Only the characters are
    // checked, not whether they form a complete address.
    if (any(inner, "0123456789abcdefABCDEF:.") && inner.find(':') != std::string_view::npos) {
      return std::string(inner);
    }
    return std::nullopt;
  }
  if (any(text, kNameChars)) return std::string(text);
  return std::nullopt;
}

}  // namespace

// Makes words from the user fit to repeat in a one-line message: a tab becomes the four characters
// \x09. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable, and a backslash is not
// doubled, so the result cannot be turned back with certainty.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20; the
    // cast keeps UTF-8 bytes out of the escape branch.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      // An escape takes four characters and the terminating zero, so eight bytes are enough.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// The reverse of ParsePort, giving text that ParsePort reads again. A host containing a colon gets
// back the brackets that were dropped on reading, or its last part could not be told from the TCP
// port. Input "com7" comes back as "COM7".
std::string PortNameOf(const PortSpec& port) {
  switch (port.kind) {
    case PortSpec::Kind::Tcp:
      return "tcp://" +
             (port.host.find(':') != std::string::npos ? "[" + port.host + "]" : port.host) + ':' +
             std::to_string(port.tcpPort);
    case PortSpec::Kind::Device:
      return port.device;
    case PortSpec::Kind::Number:
      break;
  }
  return "COM" + std::to_string(port.number);
}

// The prefix decides which of three forms is tried, and a text that fails within its form is
// refused without trying the others. Existence is not checked: a device path only has to begin
// with a slash.
std::optional<PortSpec> ParsePort(std::string_view text) {
  PortSpec target;
  // Only all-capital or all-small prefixes count, so "Com3" is refused. The length test leaves a
  // bare "COM" to fall through to the refusal at the end.
  if (text.size() > 3 && (text.substr(0, 3) == "COM" || text.substr(0, 3) == "com")) {
    const auto n = NumberOf<int>(text.substr(3));
    if (!n || *n < 1 || *n > 255) return std::nullopt;
    // The kind is left at PortSpec's default here; the two other forms set it themselves.
    target.number = *n;
    return target;
  }
  constexpr std::string_view kTcp = "tcp://";
  if (text.substr(0, kTcp.size()) == kTcp) {
    const std::string_view rest = text.substr(kTcp.size());
    const auto colon = rest.rfind(':');
    // The TCP port has no default, so a missing colon is an error, as is an empty host.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto port = NumberOf<int>(rest.substr(colon + 1));
    const auto host = HostOf(rest.substr(0, colon));
    if (!port || *port < 1 || *port > 65535 || !host) return std::nullopt;
    target.kind = PortSpec::Kind::Tcp;
    target.host = *host;
    target.tcpPort = *port;
    return target;
  }
  if (!text.empty() && text.front() == '/') {
    target.kind = PortSpec::Kind::Device;
    target.device = std::string(text);
    return target;
  }
  return std::nullopt;
}

// Gives the position in kBaudRates, not the rate: "38400" yields 2. A number that is not one of
// the listed rates yields nothing, just like text that is no number.
std::optional<int> BaudIndexOf(std::string_view text) {
  const auto rate = NumberOf<int>(text);
  if (!rate) return std::nullopt;
  const auto it = std::find(kBaudRates.begin(), kBaudRates.end(), *rate);
  if (it == kBaudRates.end()) return std::nullopt;
  return static_cast<int>(it - kBaudRates.begin());
}

int BaudRateOf(int index) {
  // An index outside the table falls back to 19200, the rate the help names as the default; 4
  // gives 115200, while 5 or -1 gives 19200.
  return index >= 0 && index < static_cast<int>(kBaudRates.size()) ? kBaudRates[index] : 19200;
}

bool NeedsSensor(std::string_view command) {
  // An unknown command answers false, the same as a known one that needs no sensor.
  const CommandSpec* entry = FindCommand(command);
  return entry != nullptr && entry->sensor;
}

std::string HelpText(std::string_view command) {
  // A --help standing before the command leaves the command empty in the options, and an empty
  // name selects the general text.
  if (command.empty()) {
    std::string text =
        "Usage: kvor-mz-cli COMMAND [OPTIONS]\n"
        "Talks to a K-VOR MZ sensor on a serial line, without a window.\n\nCommands:\n";
    for (const CommandSpec& c : kCommands) text += "  " + std::string(c.usage) + "\n";
    text += "\n" + std::string(kPortHelp) +
            "\n'kvor-mz-cli COMMAND --help' tells more about a command.\n\n" +
            std::string(kEnvironmentHelp) +
            "\nExit codes: 0 done, 1 the sensor did not take what was sent, 2 usage error,\n"
            "3 port error (or run --mqtt: the broker cannot be reached), 4 the sensor did not\n"
            "answer in time, 5 no sensor of this family, 6 file error, 7 an X-FLASH table write\n"
            "did not finish (the sensor's table is incomplete: write it again), 8 run --mqtt:\n"
            "frames could not be published to the broker.\n";
    return text;
  }
  const CommandSpec* entry = FindCommand(command);
  // Empty text tells the caller that there is no such command.
  if (entry == nullptr) return {};
  std::string text =
      "Usage: kvor-mz-cli " + std::string(entry->usage) + "\n" + std::string(entry->text);
  if (entry->sensor) text += kPortHelp;
  return text;
}

// Stops at the first error and returns what was gathered so far, so the options may be half filled
// whenever an error is set. The caller has to look at the error before using them.
ParseResult ParseArguments(std::span<const std::string> given, const Environment& environment) {
  ParseResult r;
  Options& o = r.options;
  // The common options in front of the command go behind it, before the command's own, so that
  // they are checked as any other and one given after the command wins.
  std::vector<std::string> args;
  std::vector<std::string> leading;
  std::size_t at = 0;
  // The first word without a leading dash is the command. The words are judged in order, so a
  // wrong option ahead of --help is reported instead of the help being shown.
  for (; at < given.size() && given[at].starts_with("-"); ++at) {
    const std::string& a = given[at];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return r;
    }
    const std::optional<bool> takesValue = CommonOption(a);
    if (!takesValue) {
      r.error = "before the command only --port, --baud, --json and --trace may stand, not '" +
                Printable(a) + "' (kvor-mz-cli --help)";
      return r;
    }
    // Only the value's presence is tested here. With "--baud 9600" alone the value is there, the
    // loop runs to the end, and the test after it reports the missing command.
    if (*takesValue && at + 1 >= given.size()) {
      r.error = a + " needs a value, and a command after it (kvor-mz-cli --help)";
      return r;
    }
    leading.push_back(a);
    // Stepping over the value keeps it from being taken for the command: in "--trace run get" the
    // trace file is "run" and the command is get.
    if (*takesValue) leading.push_back(given[++at]);
  }
  if (at == given.size()) {
    r.error = "no command given (kvor-mz-cli --help lists them)";
    return r;
  }
  args.push_back(given[at]);
  // For "--json --port COM3 run --port COM4" the list becomes run, --json, --port COM3, --port
  // COM4, and the later COM4 replaces COM3. With scan, the ports add up instead.
  args.insert(args.end(), leading.begin(), leading.end());
  args.insert(args.end(), given.begin() + static_cast<std::ptrdiff_t>(at) + 1, given.end());

  const CommandSpec* entry = FindCommand(args[0]);
  if (entry == nullptr) {
    r.error = "unknown command '" + Printable(args[0]) + "' (kvor-mz-cli --help lists them)";
    return r;
  }
  o.command = args[0];
  bool baudGiven = false;
  std::vector<std::string> files;
  // Index 0 holds the command, so the options begin at 1.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's index on, so the value is not looked at again as an option. It takes the
    // next word whatever it looks like: "--port --json" tries "--json" as a port and fails. The
    // name in `a` stays bound to the option, since args does not change in this loop.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    const auto fail = [&](std::string why) {
      r.error = std::move(why);
      return r;
    };
    // Parsing goes on after --help, so a wrong option behind it still gives an error. The tests
    // from --json down to --mqtt-password-file pair an option with the commands that take it;
    // elsewhere the same word drops through to the refusal near the end, as --seconds does with
    // video.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--json" && TakesJson(o.command)) {
      o.json = true;
    } else if (a == "--eeprom" && (o.command == "get" || o.command == "send")) {
      o.eeprom = true;
    } else if (a == "--csv" && o.command == "record") {
      o.csv = true;
    } else if (a == "--info" && o.command == "flash-write") {
      o.info = true;
    } else if (a == "--table" && o.command == "flash-write") {
      o.table = true;
    } else if (a == "--port" && entry->sensor) {
      const auto v = value();
      if (!v) return fail("--port needs a value: COMn, a device path or tcp://HOST:PORT");
      // A repeated --port overwrites the one before it.
      o.port = ParsePort(*v);
      if (!o.port) {
        return fail("--port '" + Printable(*v) + "' is not COMn, a device path or tcp://HOST:PORT");
      }
    } else if (a == "--port" && o.command == "scan") {
      const auto v = value();
      const auto port = v ? ParsePort(*v) : std::nullopt;
      if (!port) {
        return fail("--port needs COMn, a device path or tcp://HOST:PORT" +
                    (v ? " (not '" + Printable(*v) + "')" : std::string()));
      }
      // Ports are kept in the order given, and a port named twice stays in the list twice.
      o.scanPorts.push_back(*port);
    } else if (a == "--baud" && (entry->sensor || o.command == "scan")) {
      const auto v = value();
      const auto index = v ? BaudIndexOf(*v) : std::nullopt;
      if (!index) return fail("--baud needs 9600, 19200, 38400, 57600 or 115200");
      o.baudIndex = *index;
      // Noted so that KVOR_MZ_BAUD is not even read when the option was given; a wrong value there
      // then does no harm.
      baudGiven = true;
    } else if (a == "--trace" && (entry->sensor || o.command == "scan")) {
      const auto v = value();
      if (!v || v->empty()) return fail("--trace needs a file name");
      o.trace = *v;
    } else if (a == "-o" &&
               (o.command == "get" || o.command == "record" || o.command == "record-csv")) {
      const auto v = value();
      if (!v || v->empty()) return fail("-o needs a file name");
      o.output = *v;
    } else if (a == "--count" && (o.command == "run" || o.command == "video")) {
      const auto v = value();
      const auto n = v ? NumberOf<long>(*v) : std::nullopt;
      if (!n || *n < 1) return fail("--count needs a whole number of 1 or more");
      o.count = *n;
    } else if (a == "--seconds" && o.command == "run") {
      const auto v = value();
      const auto s = v ? NumberOf<double>(*v) : std::nullopt;
      // The test for a finite number is needed beside the comparison: NaN compares false with
      // everything, so "<= 0" alone would let it through, and infinity is above 0.
      if (!s || !std::isfinite(*s) || *s <= 0) return fail("--seconds needs a time above 0");
      o.seconds = *s;
    } else if (a == "--interval" && o.command == "record") {
      const auto v = value();
      const auto s = v ? NumberOf<double>(*v) : std::nullopt;
      if (!s || !std::isfinite(*s) || *s <= 0) return fail("--interval needs a time above 0");
      o.interval = *s;
    } else if (a == "--samples" && o.command == "record") {
      const auto v = value();
      const auto n = v ? NumberOf<int>(*v) : std::nullopt;
      // The upper limit equals the 32000 rows that the record-csv help gives as the most a
      // recorder file holds.
      if (!n || *n < 1 || *n > 32000) return fail("--samples needs a number from 1 to 32000");
      o.samples = *n;
    } else if (a == "--mqtt" && o.command == "run") {
      const auto v = value();
      // The URL is kept as text; beyond being non-empty, its form is not checked here.
      if (!v || v->empty()) return fail("--mqtt needs mqtt://HOST[:PORT]/TOPIC or mqtts://...");
      o.mqtt = *v;
    } else if (a == "--mqtt-ca" && o.command == "run") {
      const auto v = value();
      if (!v || v->empty()) return fail("--mqtt-ca needs a file name");
      o.mqttCa = *v;
    } else if (a == "--mqtt-qos" && o.command == "run") {
      const auto v = value();
      // Compared as text, so "01" is refused although its value would be 1.
      if (!v || (*v != "0" && *v != "1")) return fail("--mqtt-qos needs 0 or 1");
      o.mqttQos = *v == "1" ? 1 : 0;
    } else if (a == "--mqtt-user" && o.command == "run") {
      const auto v = value();
      if (!v || v->empty()) return fail("--mqtt-user needs a name");
      o.mqttUser = *v;
    } else if (a == "--mqtt-password-file" && o.command == "run") {
      // This branch has to stand before the prefix test below: the option's name itself begins
      // with "--mqtt-pass" and would otherwise be refused as a password.
      const auto v = value();
      if (!v || v->empty()) return fail("--mqtt-password-file needs a file name");
      o.mqttPasswordFile = *v;
    } else if (a.starts_with("--mqtt-pass") || a.starts_with("--password") ||
               a.starts_with("--mqtt-password=")) {
      // Never repeated: what follows the name may be the password itself.
      return fail(
          "a password is never taken from the command line: give "
          "--mqtt-password-file FILE or KVOR_MZ_MQTT_PASSWORD");
    } else if (!a.empty() && a.front() == '-' && a != "-") {
      return fail("'" + Printable(a) + "' is not an option of " + o.command);
    } else {
      // A lone "-" also lands here as a positional word. How many are allowed is checked after the
      // loop, so such words may stand before, between or after the options.
      files.push_back(a);
    }
  }
  // Help needs neither a file nor a port, so the checks below must not get in its way.
  if (o.help) return r;
  if (static_cast<int>(files.size()) != entry->files) {
    // When the command takes no positional word, differing counts mean that at least one was
    // given, so front() has an element to name.
    r.error = entry->files == 0
                  ? o.command + " takes no argument '" + Printable(files.front()) + "'"
                  : "usage: kvor-mz-cli " + std::string(entry->usage);
    return r;
  }
  if (entry->files == 1) o.input = files.front();
  if (o.command == "baud") {
    // For this command the positional word is the new rate, not a file, while --baud gives the
    // rate in use now: "baud 38400 --baud 9600" sets the new index to 2 and the current one to 0.
    const auto index = BaudIndexOf(o.input);
    if (!index) {
      r.error = "baud needs 9600, 19200, 38400, 57600 or 115200";
      return r;
    }
    o.newBaudIndex = *index;
  }
  // Looked at only for commands that open a line, so a wrong KVOR_MZ_BAUD does not stop ports or
  // record-csv.
  if (!baudGiven && environment.baud && (entry->sensor || o.command == "scan")) {
    const auto index = BaudIndexOf(*environment.baud);
    if (!index) {
      r.error = "KVOR_MZ_BAUD '" + Printable(*environment.baud) +
                "' is not 9600, 19200, 38400, 57600 or 115200";
      return r;
    }
    o.baudIndex = *index;
  }
  // An empty variable counts as not set. The scan command is passed over because it is not marked
  // as needing a sensor, so KVOR_MZ_PORT does not narrow its search.
  if (entry->sensor && !o.port && environment.port && !environment.port->empty()) {
    o.port = ParsePort(*environment.port);
    if (!o.port) {
      r.error = "KVOR_MZ_PORT '" + Printable(*environment.port) +
                "' is not COMn, a device path or tcp://HOST:PORT";
      return r;
    }
  }
  if (o.command == "baud" && o.port && o.port->kind == PortSpec::Kind::Tcp) {
    // The device server would pass the change on and stay at the old rate itself: the sensor
    // would be out of reach.
    r.error = std::string(kNoBaudOverTcp);
    return r;
  }
  // A quality of 0 cannot be told from the default, so "--mqtt-qos 0" without --mqtt passes, while
  // 1 is refused.
  if (o.command == "run" && o.mqtt.empty() &&
      (!o.mqttCa.empty() || !o.mqttUser.empty() || !o.mqttPasswordFile.empty() || o.mqttQos != 0)) {
    r.error = "--mqtt-ca, --mqtt-qos, --mqtt-user and --mqtt-password-file need --mqtt";
    return r;
  }
  if (!o.mqttPasswordFile.empty() && o.mqttUser.empty()) {
    r.error = "--mqtt-password-file needs --mqtt-user";
    return r;
  }
  if (o.command == "record" && o.csv && o.json) {
    r.error = "record takes --csv or --json, not both";
    return r;
  }
  // Comes after the environment has had its turn, so a port from either source will do.
  if (entry->sensor && !o.port) {
    r.error = o.command + " needs --port (COMn, a device path or tcp://HOST:PORT) or KVOR_MZ_PORT";
  } else if (o.command == "record" && (o.samples == 0 || o.output.empty())) {
    // Zero samples can only mean that the option was not given, since --samples accepts nothing
    // below 1. A missing port is reported ahead of this.
    r.error = "record needs --samples N and -o FILE";
  }
  return r;
}

}  // namespace kvor::cli
