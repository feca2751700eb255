// kvor-mz-cli against kvor-mz-sim, on a pseudo-terminal and over a loopback TCP connection (the
// sensor behind a serial device server): what each command prints, the files it writes, what
// crossed the wire, and its exit code.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../calib/calib_files.h"
#include "support/sim_process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

namespace fs = std::filesystem;

using test::FreeLoopbackPort;
using test::ReadAll;

// Runs the command-line tool as a separate process and compares its exit code, its two output
// streams and the files it leaves with what the simulated sensor logged. Cli() builds a shell
// command, sends both streams to files in the test's folder and returns them as a Result, which
// small parsers then take apart into lines, fields, JSON and times. Sensor hides whether the
// simulator is a pseudo-terminal or a TCP server, so CliOnLink repeats its tests on both links;
// CliFiles stays on a pseudo-terminal, and the plain Cli tests set up what they need. A simulator
// keeps its state between the commands of one test: stored words, baud rate and the count of
// replies that --fault refers to. The order of commands within a test therefore matters, as does
// giving a faulty sensor no command before the one under test.
struct Result {
  // Stays -1 when the command did not end by exiting; no exit code of the tool has that value, so
  // a comparison with one of them fails.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs kvor-mz-cli with `args` (no spaces inside one), stdout and stderr apart; `env` is
// "NAME=VALUE ..." for its environment.
Result Cli(const fs::path& dir, const std::string& args, const fs::path& program = {},
           const std::string& env = {}) {
  // Tests that name a port as COMn pass a copy of the tool placed in their own folder, because
  // such names are looked up beside the executable.
  const fs::path cli = program.empty() ? test::BinDir() / "kvor-mz-cli" : program;
  // The two output names are fixed, so a second call in the same folder overwrites the first one's
  // output. Calls that run at the same time need a folder each, as in the time-out test.
  const fs::path out = dir / "cli.out";
  const fs::path err = dir / "cli.err";
  // The -u options come before `env`, so a port or rate set in the surrounding shell is dropped
  // first and the test's own assignments then apply. The text reaches the shell unquoted: an
  // argument with a space has to bring its own quotes. Standard input is /dev/null, so a read ends
  // at once instead of waiting for a terminal.
  const std::string command = "env -u KVOR_MZ_PORT -u KVOR_MZ_BAUD " + env + " " + cli.string() +
                              " " + args + " >" + out.string() + " 2>" + err.string() +
                              " </dev/null";
  // Blocks until the command has ended. A test that has to act while the tool runs uses
  // test::ChildProcess instead.
  const int status = std::system(command.c_str());
  Result r;
  // system() returns a wait status, not the exit code: on Linux an exit with 3 arrives as 768, so
  // it has to be unpacked before it is compared.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

// Accepts both line endings and keeps blank lines: "a\r\n\r\nb\n" gives "a", "" and "b". A final
// newline adds no extra line, but a last line without one still counts, which matters where a file
// is counted while it is being written. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline removes only the '\n'. The recorder and parameter files end their lines with "\r\n",
    // and a '\r' left in place would break comparisons of whole lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Compares whole lines, where a search in the text would also accept a longer value:
// "RS-232-Baudrate = 1" must not be satisfied by a line ending in "= 10".
bool HasLine(const std::string& text, const std::string& line) {
  const auto lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Splits at each comma and knows no quoting. Empty fields in the middle are kept, an empty one at
// the end is not: "a,,b" gives three fields, "a,b," gives two.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

// What a command printed as JSON, parsed; a parse error fails the test with the text.
nlohmann::json Json(const std::string& text) {
  // With the last argument false the parser throws nothing and returns a discarded value, so the
  // failure can be recorded together with the offending text. The test goes on from there, and a
  // later at() on that value throws.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << text;
  return parsed;
}

// One JSON object per line.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  // A blank line is no JSON and fails here too, so this also checks that nothing but objects was
  // printed.
  std::vector<nlohmann::json> objects;
  for (const std::string& line : Lines(text)) objects.push_back(Json(line));
  return objects;
}

// "2027-01-03T03:40:00.125Z" as milliseconds since the epoch; -1 for anything else.
long long IsoUtcMillis(const std::string& text) {
  // The example above is traced like this: 2027-01-03 is day 20821 after 1970-01-01, which with
  // 03:40:00 makes 1798947600 seconds, and with the fraction 1798947600125 ms.
  std::tm tm{};
  int ms = -1;
  char zone = 0;
  // The length check catches text after the 'Z', which sscanf would silently ignore. A result of 8
  // means the seven numbers and the zone letter were all converted.
  if (text.size() != 24 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &tm.tm_year, &tm.tm_mon,
                  &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms, &zone) != 8 ||
      zone != 'Z') {
    return -1;
  }
  // struct tm counts years from 1900 and months from 0, so 2027 becomes 127 and January becomes 0.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm takes the fields as UTC; mktime would shift them by the time zone of the machine
  // running the test. The cast comes before the multiplication so that the product is formed in
  // long long.
  return static_cast<long long>(timegm(&tm)) * 1000 + ms;
}

// Exit codes of the tool.
constexpr int kOk = 0, kFailure = 1, kUsage = 2, kPort = 3, kTimeout = 4, kSensor = 5, kFile = 6,
              kTableIncomplete = 7;
constexpr int kUnpublished [[maybe_unused]] = 8;

// How the tool reaches the sensor.
enum class Link { Pty, Tcp };

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages. The suffix in the test's name comes from the lambda given to INSTANTIATE_TEST_SUITE_P
// instead.
void PrintTo(Link link, std::ostream* os) {
  *os << (link == Link::Pty ? "pseudo-terminal" : "loopback TCP");
}

// A simulated sensor on a pseudo-terminal (ports/COMn in the folder) or behind its device server
// on a free loopback port; `number` tells sensors of one test apart.
class Sensor {
 public:
  // Creates exactly one of the two process objects, and Output() later picks the one that is set.
  // A failed start does not throw; it shows in Ready(), which the caller has to check before using
  // the port.
  Sensor(Link link, const fs::path& dir, int number, std::vector<std::string> args) {
    if (link == Link::Pty) {
      pty_ = std::make_unique<test::SimProcess>(dir, number, std::move(args));
      ready_ = pty_->Ready();
      // The full path is used, not the name COMn, since the tool under test normally lies in
      // another folder. Number 2 gives <dir>/ports/COM2.
      port_ = (dir / "ports" / ("COM" + std::to_string(number))).string();
    } else {
      // The number goes into the log's name, for instance sim_tcp2.log, so that several TCP
      // sensors in one folder do not share a log.
      tcp_ = std::make_unique<test::TcpSimProcess>(dir, std::move(args),
                                                   "sim_tcp" + std::to_string(number) + ".log");
      ready_ = tcp_->Ready();
      // The port number is taken from the started simulator, so a test cannot know the address
      // before this point.
      port_ = "tcp://127.0.0.1:" + std::to_string(tcp_->Port());
    }
  }
  bool Ready() const { return ready_; }
  // With --log this holds one line of hex per frame received, which is how the tests see what
  // crossed the wire.
  std::string Output() const { return pty_ ? pty_->Output() : tcp_->Output(); }
  // The tool's port option for this sensor.
  std::string Port() const { return " --port " + port_; }

 private:
  std::unique_ptr<test::SimProcess> pty_;
  std::unique_ptr<test::TcpSimProcess> tcp_;
  // Taken once in the constructor and not asked again: it stays true even after a simulator has
  // closed its line because of a fault option.
  bool ready_ = false;
  std::string port_;
};

// Every command that talks to a sensor, once on each link. The fixture's sensor logs its frames.
class CliOnLink : public ::testing::TestWithParam<Link> {
 protected:
  // The fixture's sensor has number 1, so further sensors started by a test count from 2. Its
  // --log option is what lets tests search Output() for frames.
  CliOnLink() : dir_("cli"), sim_(GetParam(), dir_.path(), 1, {"--log", "--sub-version", "318"}) {}
  // Checked here because a fatal assertion cannot be used in a constructor. When it fails,
  // GoogleTest does not run the test body.
  void SetUp() override { ASSERT_TRUE(sim_.Ready()) << sim_.Output(); }
  // Another sensor on the same kind of link.
  std::unique_ptr<Sensor> Start(int number, std::vector<std::string> args) {
    // The helper returns a value, so it can only use EXPECT; tests that cannot go on without the
    // sensor assert Ready() once more themselves. `number` has to differ from 1 and from the
    // test's other sensors.
    auto sensor = std::make_unique<Sensor>(GetParam(), dir_.path(), number, std::move(args));
    EXPECT_TRUE(sensor->Ready()) << sensor->Output();
    return sensor;
  }
  Result Run(const std::string& args) { return Run(args, sim_); }
  Result Run(const std::string& args, const Sensor& sensor) {
    // The port option goes behind the arguments, that is, after the command. A test of options
    // placed before the command or of the environment calls Cli() directly.
    return Cli(dir_.path(), args + sensor.Port());
  }

  // Declared before sim_, so the folder exists when the simulator starts in it and is removed only
  // after the Sensor object is gone.
  test::TempDir dir_;
  Sensor sim_;
};

// Makes two tests of each TEST_P, for instance
// Links/CliOnLink.VideoPrintsTheWholeLineOfEachCycle/Pty and the same with /Tcp. GoogleTest allows
// only letters, digits and underscores in the suffix, so the text of PrintTo could not serve here.
INSTANTIATE_TEST_SUITE_P(Links, CliOnLink, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const ::testing::TestParamInfo<Link>& info) {
                           return info.param == Link::Pty ? "Pty" : "Tcp";
                         });

TEST_P(CliOnLink, IdentifyTellsTheSensorAsTextAndAsJson) {
  const Result text = Run("identify");
  ASSERT_EQ(text.code, kOk) << text.err;
  // The searched text includes the newline, so a longer value after the same label would not
  // match.
  EXPECT_NE(text.out.find("Family:      K-VOR-MZ\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Sub-version: 318\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Pixels:      1024\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Firmware:    K-VOR-MZ"), std::string::npos) << text.out;

  const Result json = Run("identify --json");
  ASSERT_EQ(json.code, kOk) << json.err;
  const nlohmann::json id = Json(json.out);
  // The JSON numbers are compared as numbers: a sub-version printed as the string "318" would
  // fail.
  EXPECT_EQ(id.at("model_code"), 37);
  EXPECT_EQ(id.at("family"), "K-VOR-MZ");
  EXPECT_EQ(id.at("sub_version"), 318);
  EXPECT_EQ(id.at("pixels"), 1024);
  EXPECT_TRUE(id.at("firmware").get<std::string>().starts_with("K-VOR")) << json.out;
  EXPECT_TRUE(id.at("model").is_string() && id.at("type").is_string()) << json.out;
}

TEST_P(CliOnLink, RunPrintsOneCsvRowPerFrameWithItsTimes) {
  const Result r = Run("run --count 4");
  ASSERT_EQ(r.code, kOk) << r.err;
  const auto lines = Lines(r.out);
  // Four frames and the header line.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  const auto header = Split(lines[0]);
  ASSERT_GE(header.size(), 7u);
  EXPECT_EQ(header[0], "time_s");
  EXPECT_EQ(header[1], "measured_value");
  EXPECT_EQ(header.back(), "time") << "the clock's time comes last, the columns before stay";
  // Both start below any real value, so the first row passes and serves as the measure for the
  // next.
  double last = -1.0;
  long long lastTime = -1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = Split(lines[i]);
    ASSERT_EQ(row.size(), header.size()) << lines[i];
    const double t = std::stod(row[0]);
    // Elapsed seconds have to grow strictly, while the clock's time below may repeat, since two
    // frames can fall into the same millisecond.
    EXPECT_GT(t, last) << "the time column grows";
    last = t;
    EXPECT_GT(std::stoi(row[1]), 0) << "the simulated edge is on the line";
    const long long time = IsoUtcMillis(row.back());
    EXPECT_GE(time, lastTime) << row.back();
    lastTime = time;
  }
}

// run --json: one object per frame, the names documented, the values as the window's displays
// show them (the tolerances are the set's, which get --json gives).
TEST_P(CliOnLink, RunAsJsonLinesGivesEachFrameWithItsTimesAndTheDisplaysValues) {
  // The tolerances are read from the sensor first, so the frames are compared with what this
  // sensor holds and not with numbers written into the test.
  const Result get = Run("get --json");
  ASSERT_EQ(get.code, kOk) << get.err;
  const nlohmann::json para0 = Json(get.out).at("sections").at("PARA0-M");

  // Here --json stands before the command; elsewhere it follows it. Both places have to work.
  const Result r = Run("--json run --count 5");
  ASSERT_EQ(r.code, kOk) << r.err;
  const auto frames = JsonLines(r.out);
  ASSERT_EQ(frames.size(), 5u) << r.out;
  const std::vector<std::string> names = {"frame",
                                          "time",
                                          "elapsed_s",
                                          "measured_value_pixel",
                                          "measured_value_mm",
                                          "left_edge_pixel",
                                          "right_edge_pixel",
                                          "upper_tol_mm",
                                          "lower_tol_mm",
                                          "analog_value",
                                          "maximum",
                                          "minimum",
                                          "out0",
                                          "out1",
                                          "power"};
  const long long firstTime = IsoUtcMillis(frames[0].at("time"));
  const double firstElapsed = frames[0].at("elapsed_s");
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const nlohmann::json& f = frames[i];
    std::vector<std::string> keys;
    // nlohmann::json iterates its keys in alphabetical order, whatever the order of the text. Both
    // lists are therefore sorted, and what is checked is the exact set of names: none missing and
    // none added.
    for (auto it = f.begin(); it != f.end(); ++it) keys.push_back(it.key());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, sorted) << f.dump();
    // Frames are numbered from 1 while the index starts at 0.
    EXPECT_EQ(f.at("frame"), i + 1);
    // The clock's time and the elapsed seconds tell the same (each to the millisecond).
    const long long time = IsoUtcMillis(f.at("time"));
    ASSERT_GE(time, 0) << f.at("time");
    const double elapsed = f.at("elapsed_s");
    // Both times are cut to whole milliseconds, and each difference is made of two such values.
    // Each side can thus be off by up to 1 ms, which gives the tolerance of 2.
    EXPECT_NEAR(static_cast<double>(time - firstTime), (elapsed - firstElapsed) * 1000.0, 2.0);
    const int pixel = f.at("measured_value_pixel");
    EXPECT_GT(pixel, 0);
    EXPECT_LE(pixel, 1024);
    // The parameter is in micrometres and the frame in millimetres: 1500 has to appear as 1.5.
    EXPECT_DOUBLE_EQ(f.at("upper_tol_mm").get<double>(),
                     para0.at("um-Tolerance-High").get<int>() / 1000.0);
    EXPECT_DOUBLE_EQ(f.at("lower_tol_mm").get<double>(),
                     para0.at("um-Tolerance-Low").get<int>() / 1000.0);
    EXPECT_TRUE(f.at("out0").is_boolean());
  }
}

// Without --count or --seconds run measures until it is told to stop, then ends as done, with
// every frame that came printed whole.
TEST_P(CliOnLink, RunWithoutALimitStreamsUntilSigtermOrSigintAndKeepsEveryRow) {
  // Both rounds use the same sensor, so the second also shows that the first left the port free
  // and the sensor ready to answer.
  for (const int signal : {SIGTERM, SIGINT}) {
    const fs::path log = dir_ / ("stream" + std::to_string(signal) + ".log");
    // Port() returns a piece of command line, " --port X", but ChildProcess takes a list of
    // arguments. The eight characters of the prefix are cut off to get X alone.
    const std::string port = sim_.Port().substr(std::string(" --port ").size());
    test::ChildProcess tool(test::BinDir() / "kvor-mz-cli", {"run", "--json", "--port", port}, log);
    // Looks every 10 ms for up to 10 s. A fixed pause would either waste time or send the signal
    // before any frame had been printed.
    for (int i = 0; i < 1000 && Lines(ReadAll(log)).size() < 6; ++i) usleep(10000);
    ASSERT_GE(Lines(ReadAll(log)).size(), 6u) << ReadAll(log);
    kill(tool.Pid(), signal);
    // The signal counts as a normal end: the tool has to catch it and exit with 0 instead of being
    // killed by it.
    EXPECT_EQ(tool.Wait(10), kOk) << signal;
    const std::string out = ReadAll(log);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "the last row is whole";
    // Each line is parsed, so a row cut short by the signal, or any message mixed into the log,
    // fails here.
    const auto frames = JsonLines(out);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].at("frame"), i + 1) << "no frame missing";
    }
  }
}

// For service: --trace writes every frame the sensor received, in order, and what came back.
TEST_P(CliOnLink, TraceWritesEveryFrameOfTheCommandInOrder) {
  // The space in the name is deliberate: the path has to arrive as one argument, hence the single
  // quotes around it in the next line.
  const fs::path trace = dir_ / "line trace.txt";
  const Result r = Run("run --count 3 --trace '" + trace.string() + "'");
  ASSERT_EQ(r.code, kOk) << r.err;
  std::vector<std::string> sent;
  std::size_t received = 0;
  std::size_t raw = 0;
  for (const std::string& line : Lines(ReadAll(trace))) {
    // Lines beginning with '#' are notes of the trace and carry no frame.
    if (line.starts_with("#")) continue;
    std::istringstream words(line);
    std::string time, port, direction;
    words >> time >> port >> direction;
    // Cuts off the three words and the single space after each. For "12.5 COM1 TX 00 55" that is 4
    // + 4 + 2 + 3 = 13 characters, which leaves "00 55".
    const std::string bytes = line.substr(time.size() + port.size() + direction.size() + 3);
    if (direction == "TX") sent.push_back(bytes);
    // The comparison adds 0 or 1. RX and RX-RAW are counted apart because a raw reply is text and
    // not a frame.
    received += direction == "RX";
    raw += direction == "RX-RAW";
  }
  // The simulator's output holds other lines too; those starting with the frame header are the
  // frames it received.
  std::vector<std::string> logged;
  for (const std::string& line : Lines(sim_.Output())) {
    if (line.starts_with("00 55 ")) logged.push_back(line);
  }
  EXPECT_EQ(sent, logged) << "each frame the sensor received, as it received it";
  // With ten frames sent there have to be eight RX lines: one frame goes unanswered and one is
  // answered by the single RX-RAW line checked next.
  EXPECT_EQ(received, sent.size() - 2) << "the dummy frame has no reply, the firmware text is raw";
  EXPECT_EQ(raw, 1u);

  // The trace path is an existing folder, so opening it for writing fails, and the command must
  // say so with the code for files.
  const Result folder = Run("identify --trace " + dir_.path().string());
  EXPECT_EQ(folder.code, kFile);
  EXPECT_NE(folder.err.find("cannot be written"), std::string::npos) << folder.err;
}

TEST_P(CliOnLink, VideoPrintsTheWholeLineOfEachCycle) {
  const Result r = Run("video --count 2");
  ASSERT_EQ(r.code, kOk) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  // A row has 256 samples and three other columns: the line's number comes first and the clock's
  // time last.
  ASSERT_EQ(Split(lines[0]).size(), 3u + 256u);
  EXPECT_EQ(Split(lines[0]).back(), "time");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = Split(lines[i]);
    ASSERT_EQ(row.size(), 3u + 256u);
    EXPECT_EQ(row[0], std::to_string(i));
    EXPECT_GE(IsoUtcMillis(row.back()), 0) << row.back();
  }

  const Result json = Run("video --count 2 --json");
  ASSERT_EQ(json.code, kOk) << json.err;
  const auto objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i].at("line"), i + 1);
    EXPECT_GE(IsoUtcMillis(objects[i].at("time")), 0);
    EXPECT_TRUE(objects[i].at("elapsed_s").is_number());
    ASSERT_EQ(objects[i].at("samples").size(), 256u);
    // The parser stores a whole number without a minus sign as unsigned, so a negative or
    // fractional sample fails here.
    for (const auto& sample : objects[i].at("samples")) EXPECT_TRUE(sample.is_number_unsigned());
  }
}

TEST_P(CliOnLink, RecordWritesTheRecorderFileOrItsCsv) {
  const Result dat = Run("record --interval 0.05 --samples 3 -o " + (dir_ / "r.DAT").string());
  ASSERT_EQ(dat.code, kOk) << dat.err;
  const std::string file = ReadAll(dir_ / "r.DAT");
  // rfind with position 0 looks only at the start of the text, so this asks whether the file
  // begins with the date line.
  EXPECT_EQ(file.rfind("Date:\t", 0), 0u);
  // Six lines of recording data and the column titles come before the samples.
  EXPECT_EQ(Lines(file).size(), 7u + 3u) << file;

  // The same command once more with the same target. The refusal alone is not enough, so the file
  // is also compared byte by byte with its earlier content.
  const Result again = Run("record --interval 0.05 --samples 3 -o " + (dir_ / "r.DAT").string());
  EXPECT_EQ(again.code, kFile) << "an existing file is not overwritten";
  EXPECT_EQ(ReadAll(dir_ / "r.DAT"), file);

  const Result csv =
      Run("record --csv --interval 0.05 --samples 2 -o " + (dir_ / "r.csv").string());
  ASSERT_EQ(csv.code, kOk) << csv.err;
  const auto lines = Lines(ReadAll(dir_ / "r.csv"));
  // Nine lines in all: the column titles are at index 6 and the first sample is at index 7, as in
  // the checks below.
  ASSERT_EQ(lines.size(), 5u + 1u + 1u + 2u);
  EXPECT_EQ(lines[7].substr(0, 2), "1,");
  EXPECT_FALSE(fs::exists(dir_ / "r.csv.DAT")) << "the intermediate recorder file is removed";
  EXPECT_EQ(lines[6].substr(0, 22), "sample,time,elapsed_s,") << "the times that happened";

  // As JSON lines: the same columns by their titles, the measured times.
  const Result json =
      Run("record --json --interval 0.05 --samples 3 -o " + (dir_ / "r.json").string());
  ASSERT_EQ(json.code, kOk) << json.err;
  const auto samples = JsonLines(ReadAll(dir_ / "r.json"));
  ASSERT_EQ(samples.size(), 3u);
  double lastElapsed = -1.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const nlohmann::json& sample = samples[i];
    EXPECT_EQ(sample.at("sample"), i + 1);
    EXPECT_GE(IsoUtcMillis(sample.at("time")), 0) << sample.dump();
    EXPECT_GT(sample.at("elapsed_s").get<double>(), lastElapsed);
    lastElapsed = sample.at("elapsed_s");
    // These columns have to be JSON integers; a number printed as text or with a decimal point
    // fails.
    for (const char* column : {"M-VALUE", "E-LEFT", "E-RIGHT", "EDGES", "M-VAL[µm]"}) {
      EXPECT_TRUE(sample.at(column).is_number_integer()) << column << " in " << sample.dump();
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "r.json.DAT"));

  // At an interval shorter than an exchange (37.5 ms at 19200) the samples are an exchange apart,
  // and the time column says so.
  const Result fast =
      Run("record --csv --interval 0.01 --samples 20 -o " + (dir_ / "fast.csv").string());
  ASSERT_EQ(fast.code, kOk) << fast.err;
  const auto rows = Lines(ReadAll(dir_ / "fast.csv"));
  ASSERT_EQ(rows.size(), 7u + 20u);
  // Sample rows start at index 7, so the twentieth is at index 26, and field 2 is the elapsed
  // time. The 19 gaps have to add up to more than 19 * 0.0375 = 0.7125 s, where the interval asked
  // for would give 0.19 s.
  const double first = std::stod(Split(rows[7])[2]);
  const double last = std::stod(Split(rows[26])[2]);
  EXPECT_GT(last - first, 19 * 0.0375) << rows[7] << "\n" << rows[26];

  // record-csv needs no sensor: it converts what the recorder wrote over this link.
  const Result converted = Cli(dir_.path(), "record-csv " + (dir_ / "r.DAT").string());
  ASSERT_EQ(converted.code, kOk) << converted.err;
  // The titles say "nominal" here, unlike those of record --csv: the recorder file holds a start
  // time and an interval, so the times are calculated and not measured.
  EXPECT_EQ(Lines(converted.out)[6],
            "sample,nominal_time,nominal_elapsed_s,M-VALUE,E-LEFT,E-RIGHT,EDGES,M-VAL[µm]");
  EXPECT_EQ(Lines(converted.out).size(), 7u + 3u) << converted.out;
}

// The sensor answers one of the recorder's requests with a frame of another kind: that interval
// has no row, and the recording goes on to the samples asked for.
TEST_P(CliOnLink, RecordSkipsAReplyOfAnotherKindAndGoesOn) {
  // Replies 1-5 are the connect sequence's (echo, firmware, hardware, para0, para1).
  const auto sensor = Start(2, {"--log", "--fault", "wrongcode:7:1"});
  const Result r =
      Run("record --interval 0.05 --samples 5 -o " + (dir_ / "skip.DAT").string(), *sensor);
  ASSERT_EQ(r.code, kOk) << r.err;
  // Five samples despite the lost interval: the count asked for is rows written, not requests
  // made.
  EXPECT_EQ(Lines(ReadAll(dir_ / "skip.DAT")).size(), 7u + 5u);
  std::size_t requests = 0;
  const std::string log = sensor->Output();
  // Each search starts one character after the previous hit, so every measuring request in the log
  // is counted once.
  for (std::size_t at = log.find("00 55 00 12"); at != std::string::npos;
       at = log.find("00 55 00 12", at + 1)) {
    ++requests;
  }
  EXPECT_EQ(requests, 6u) << "five rows and the interval without one\n" << log;
}

TEST_P(CliOnLink, FlashWriteThenReadGivesTheFilesInformationBlock) {
  // The values run 0, 4, 8 up to 8188, as many as the 2048 named as the last information word of
  // the file.
  const auto values = calib::test::Values(2048, [](std::size_t i) { return 4 * i; });
  const fs::path file = calib::test::WriteText(
      dir_ / "XF.DAT", calib::test::Sectioned({"7", "8", "12345", "23456", "9", "2048"}, values));
  const Result w = Run("flash-write " + file.string());
  ASSERT_EQ(w.code, kOk) << w.err;
  EXPECT_EQ(w.out,
            "X-FLASH written: information block read back unchanged; table acknowledged block by "
            "block (a table cannot be read back)\n");
  // A separate run of the tool, so the values can only come from the simulator, which kept them
  // after the write.
  const Result r = Run("flash-read --json");
  ASSERT_EQ(r.code, kOk) << r.err;
  // The third word of the file is the span and the fourth is the start, so 12345 and 23456 come
  // back in the opposite order here. The "words" list leaves the two out and goes on from 8 to 9.
  EXPECT_NE(r.out.find("\"start_um\": 23456, \"span_um\": 12345"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("{\"words\": [7, 8, 9, 2048,", 0), 0u) << r.out;
  const Result text = Run("flash-read");
  ASSERT_EQ(text.code, kOk) << text.err;
  EXPECT_NE(text.out.find("Start [um]: 23456\nSpan [um]:  12345\n"), std::string::npos) << text.out;

  // The text is no calibration file, so this ends with the code for files and not with the one for
  // a failed write.
  const Result bad =
      Run("flash-write " + calib::test::WriteText(dir_ / "bad.DAT", "junk").string());
  EXPECT_EQ(bad.code, kFile);
}

// A sensor that acknowledges the flash writes under another code, and one that keeps a word of
// the information block otherwise: neither write is called done.
TEST_P(CliOnLink, FlashWriteTakesOnlyTrueAcknowledgementsAndReadsTheBlockBack) {
  const fs::path file = calib::test::WriteText(
      dir_ / "XF.DAT",
      calib::test::Sectioned({"7", "8", "12345", "23456", "9", "2048"},
                             calib::test::Values(2048, [](std::size_t i) { return 4 * i; })));
  // Code 24 is the 0x18 that the expected messages name.
  const auto answersOtherwise = Start(2, {"--sub-version", "318", "--ack-code", "24"});
  const auto keepsOtherwise = Start(3, {"--sub-version", "318", "--info-altered", "3"});
  ASSERT_TRUE(answersOtherwise->Ready() && keepsOtherwise->Ready());
  struct Case {
    std::string args;
    // Only a reference: the two unique_ptrs above own the sensors and have to live as long as the
    // cases.
    const Sensor& sensor;
    int code;
    std::vector<std::string> lines;  // what standard error says, line by line
  };
  // A failed write of the information block alone ends with 1, while a failed write with the table
  // ends with 7, because the sensor is then left with a table that is not whole. In the last case
  // 63487 is 65535 - 2048, the written word with its 16 bits inverted.
  const Case cases[] = {
      {"flash-write --info ",
       *answersOtherwise,
       kFailure,
       {"kvor-mz-cli: X-FLASH write incomplete: XF-write PAGE1 ... not acknowledged (code 0x18)!"}},
      {"flash-write ",
       *answersOtherwise,
       kTableIncomplete,
       {"kvor-mz-cli: X-FLASH table not written whole: XF-write PAGE1 ... not acknowledged (code "
        "0x18)!; the sensor's table is incomplete, write it again"}},
      {"flash-write --info ",
       *keepsOtherwise,
       kFailure,
       {"kvor-mz-cli: information block word 3: written 2048, the sensor holds 63487",
        "kvor-mz-cli: X-FLASH write incomplete: XF-write PAGE1 ... read back: word 3 is 63487, not "
        "2048"}},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args + file.string(), c.sensor);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // The complete list of lines is compared, so an additional message would fail as well as a
    // missing one.
    EXPECT_EQ(Lines(r.err), c.lines) << c.args;
  }
}

// Behind a device server the change would reach the sensor while the server's serial side stayed
// at the old rate: the tool refuses it there, as the window offers no baud rate on TCP/IP.
TEST_P(CliOnLink, BaudChangesTheSensorsRateOnASerialLineAndIsRefusedOverTcp) {
  // Over TCP the refusal is the whole test: the command ends with a usage error, no baud frame
  // reaches the sensor, and the sensor still reports its old rate.
  if (GetParam() == Link::Tcp) {
    const Result refused = Run("baud 57600");
    EXPECT_EQ(refused.code, kUsage) << refused.err;
    EXPECT_NE(refused.err.find("a device server's serial speed is set on the server itself"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_EQ(sim_.Output().find("00 55 00 BE"), std::string::npos) << "nothing was sent";
    const Result still = Run("get");
    ASSERT_EQ(still.code, kOk) << still.err;
    // The parameter holds an index and not the rate itself: it reads 1 at 19200 and 3 at 57600.
    EXPECT_TRUE(HasLine(still.out, "RS-232-Baudrate = 1")) << still.out;
    return;
  }
  const Result changed = Run("baud 57600");
  ASSERT_EQ(changed.code, kOk) << changed.err;
  EXPECT_EQ(changed.out, "baud rate now 57600\n");
  // The tool talks at 19200 unless told otherwise, so from here on the sensor can be reached only
  // with --baud.
  const Result held = Run("get --baud 57600");
  ASSERT_EQ(held.code, kOk) << held.err;
  EXPECT_TRUE(HasLine(held.out, "RS-232-Baudrate = 3")) << held.out;
  EXPECT_EQ(Run("identify").code, kTimeout) << "the sensor no longer talks at 19200";
  // The argument of the command is the new rate, and --baud is the rate to reach the sensor at.
  // Without the option the command would time out like the identify before it.
  EXPECT_EQ(Run("baud 19200 --baud 57600").code, kOk);
  const Result back = Run("get");
  ASSERT_EQ(back.code, kOk) << back.err;
  EXPECT_TRUE(HasLine(back.out, "RS-232-Baudrate = 1")) << back.out;
}

TEST_P(CliOnLink, AMalformedParameterFileIsRefusedBeforeAnythingIsSent) {
  // A file written by the tool itself serves as the base, so the one spoiled value is the only
  // reason to refuse it.
  const Result got = Run("get -o " + (dir_ / "p.ini").string());
  ASSERT_EQ(got.code, kOk) << got.err;
  std::string text = ReadAll(dir_ / "p.ini");
  const auto at = text.find("Power = ");
  ASSERT_NE(at, std::string::npos);
  // Replaces everything from the key to the end of its line, whatever value the sensor gave.
  text.replace(at, text.find('\n', at) - at, "Power = lots");
  calib::test::WriteText(dir_ / "bad.ini", text);

  const Result sent = Run("send " + (dir_ / "bad.ini").string());
  EXPECT_EQ(sent.code, kFile) << sent.err;
  EXPECT_NE(sent.err.find("malformed"), std::string::npos) << sent.err;
  // No send to RAM (code 1) crossed the wire.
  EXPECT_EQ(sim_.Output().find("00 55 00 01 00"), std::string::npos) << sim_.Output();
  // A file that does not exist ends with the same code as one that cannot be understood.
  EXPECT_EQ(Run("send " + (dir_ / "missing.ini").string()).code, kFile);
}

TEST_P(CliOnLink, GetThenSendLeavesTheOtherSensorHoldingTheFirstOnesWords) {
  const std::string words0 = "600,1,0,2,10,1000,4,0,500,0,700,0,800,0,30";
  const std::string words1 = "300,0,1,0,0,0,1,0,0,0,0,0,0,0,0";
  // The words given here make this sensor differ from one started with the defaults; para0 and
  // para1 take 15 values each.
  const auto first = Start(2, {"--sub-version", "318", "--para0", words0, "--para1", words1});
  const auto second = Start(3, {"--sub-version", "318"});
  ASSERT_TRUE(first->Ready() && second->Ready());

  const Result got = Run("get -o " + (dir_ / "first.ini").string(), *first);
  ASSERT_EQ(got.code, kOk) << got.err;
  const Result before = Run("get", *second);
  // Guards the test itself: had both sensors held the same words from the start, the final
  // comparison would prove nothing.
  ASSERT_NE(before.out, ReadAll(dir_ / "first.ini")) << "the two sensors start out different";

  const Result sent = Run("send " + (dir_ / "first.ini").string(), *second);
  ASSERT_EQ(sent.code, kOk) << sent.err << sent.out;
  EXPECT_EQ(sent.out, "para0 and para1 sent to RAM and read back unchanged\n");
  const Result after = Run("get", *second);
  ASSERT_EQ(after.code, kOk);
  // What get prints is compared with the file from get -o as one text, so the layout, the line
  // endings and the values all have to agree.
  EXPECT_EQ(after.out, ReadAll(dir_ / "first.ini"));
}

TEST_P(CliOnLink, SendReportsEveryWordTheSensorReadsBackOtherwise) {
  // The ninth reply (para0 read back after the two sends) carries one word altered.
  const auto target = Start(2, {"--sub-version", "318", "--fault", "wrongword:9:3:77"});
  ASSERT_TRUE(target->Ready());
  const fs::path file = dir_ / "p.ini";
  ASSERT_EQ(Run("get -o " + file.string()).code, kOk);
  const Result r = Run("send " + file.string(), *target);
  EXPECT_EQ(r.code, kFailure) << r.err;
  // Words are counted from 0, so word 3 is the fourth of the record.
  EXPECT_NE(r.err.find("Eval-Mode (para0 word 3): sent"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 word(s) read back differ"), std::string::npos) << r.err;
}

// get --json: the parameter file's sections and names with the same values, and the layout.
TEST_P(CliOnLink, GetAsJsonHoldsWhatTheParameterFileHolds) {
  // Reads the same EEPROM records twice, as text and as JSON, and then looks up each line of the
  // text in the JSON.
  const Result ini = Run("get --eeprom");
  ASSERT_EQ(ini.code, kOk) << ini.err;
  const Result json = Run("get --eeprom --json");
  ASSERT_EQ(json.code, kOk) << json.err;
  const nlohmann::json got = Json(json.out);
  EXPECT_EQ(got.at("layout"), "B");
  EXPECT_EQ(got.at("source"), "EEPROM");
  std::string section;
  std::size_t values = 0;
  for (const std::string& line : Lines(ini.out)) {
    if (line.starts_with("[")) {
      // Drops the brackets: "[PARA0-M]" becomes "PARA0-M", which names the section for the lines
      // that follow.
      section = line.substr(1, line.size() - 2);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      ++values;
      std::string key = line.substr(0, eq);
      // The key still has the blanks before the '='; "Average = 8" is cut to "Average". The blank
      // after it needs no care, since stol skips leading spaces.
      key.erase(key.find_last_not_of(' ') + 1);
      EXPECT_EQ(got.at("sections").at(section).at(key), std::stol(line.substr(eq + 1))) << line;
    }
  }
  std::size_t jsonValues = 0;
  // The loop above shows that the JSON has each value of the file. Equal counts show the reverse,
  // that it has no others.
  for (const auto& [name, entries] : got.at("sections").items()) jsonValues += entries.size();
  EXPECT_EQ(jsonValues, values);
  // Without a lower bound the test would also pass if no line had been recognised at all and both
  // counts were 0.
  EXPECT_GT(values, 20u);

  const fs::path file = dir_ / "get.json";
  // Without --eeprom the values come from RAM, and -o puts the JSON into the file.
  ASSERT_EQ(Run("--json get -o " + file.string()).code, kOk);
  EXPECT_EQ(Json(ReadAll(file)).at("source"), "RAM");
}

TEST_P(CliOnLink, SendAsJsonListsTheWordsReadBackOtherwise) {
  const fs::path file = dir_ / "p.ini";
  ASSERT_EQ(Run("get -o " + file.string()).code, kOk);
  const Result clean = Run("send --json " + file.string());
  ASSERT_EQ(clean.code, kOk) << clean.err;
  // Compares parsed values, so spacing and the order of the keys do not matter.
  EXPECT_EQ(Json(clean.out),
            nlohmann::json::parse(R"({"target": "RAM", "unchanged": true, "differences": []})"));

  const auto target = Start(2, {"--sub-version", "318", "--fault", "wrongword:9:3:77"});
  ASSERT_TRUE(target->Ready());
  const Result r = Run("send " + file.string() + " --json --eeprom", *target);
  // The differences go to standard output as JSON even though the command fails, so a caller gets
  // both the code and the list.
  EXPECT_EQ(r.code, kFailure) << r.err;
  const nlohmann::json sent = Json(r.out);
  EXPECT_EQ(sent.at("target"), "EEPROM");
  EXPECT_EQ(sent.at("unchanged"), false);
  ASSERT_EQ(sent.at("differences").size(), 1u) << r.out;
  const nlohmann::json& d = sent.at("differences")[0];
  EXPECT_EQ(d.at("parameter"), "Eval-Mode");
  EXPECT_EQ(d.at("record"), 0);
  EXPECT_EQ(d.at("word"), 3);
  EXPECT_NE(d.at("sent"), d.at("read"));
  // dump() gives the numbers as digits, so the message on standard error has to name the same two
  // values as the JSON.
  EXPECT_NE(r.err.find("sent " + d.at("sent").dump() + ", the sensor holds " + d.at("read").dump()),
            std::string::npos)
      << r.err;
}

// The common options before the command, and the port and rate from the environment; an option
// after the command wins over one before it, and both over the environment.
TEST_P(CliOnLink, CommonOptionsStandBeforeTheCommandAndTheEnvironmentGivesDefaults) {
  const std::string port = sim_.Port().substr(std::string(" --port ").size());
  // This sensor talks at 115200, which is not the default. Reaching it on a serial line therefore
  // shows that the rate in question was really used.
  const auto fast = Start(2, {"--baud", "115200", "--sub-version", "318"});
  const std::string fastPort = fast->Port().substr(std::string(" --port ").size());
  struct Case {
    std::string env;
    std::string args;
    int code;
    std::string part;  // of stdout, or of stderr when the code is not kOk
  };
  const bool pty = GetParam() == Link::Pty;
  // The rows that succeed are built so that the losing source would fail: /dev/null is no folder,
  // so /dev/null/none cannot be opened, and 9600 is the wrong rate for the fast sensor. The last
  // four rows have to end as usage errors.
  const std::vector<Case> cases = {
      {"", "--port " + port + " --json identify", kOk, "\"sub_version\": 318"},
      {"", "--json --port " + port + " --baud 19200 run --count 1", kOk, "\"frame\": 1"},
      {"KVOR_MZ_PORT=" + port, "identify --json", kOk, "\"sub_version\": 318"},
      {"KVOR_MZ_PORT=/dev/null/none", "--port " + port + " identify", kOk, "Sub-version: 318"},
      {"KVOR_MZ_PORT=" + fastPort + " KVOR_MZ_BAUD=115200", "identify", kOk, "Sub-version: 318"},
      {"KVOR_MZ_PORT=" + fastPort + " KVOR_MZ_BAUD=9600", "--baud 115200 identify", kOk,
       "Sub-version: 318"},
      {"KVOR_MZ_PORT=" + fastPort, "--baud 9600 identify --baud 115200", kOk, "Sub-version: 318"},
      {"KVOR_MZ_PORT=COM", "identify", kUsage, "KVOR_MZ_PORT 'COM' is not COMn"},
      {"KVOR_MZ_PORT=" + port + " KVOR_MZ_BAUD=1200", "identify", kUsage,
       "KVOR_MZ_BAUD '1200' is not"},
      {"", "--eeprom --port " + port + " get", kUsage, "before the command only"},
      {"", "--json --port " + port + " baud 9600", kUsage, "'--json' is not an option of baud"},
  };
  for (const Case& c : cases) {
    // Over TCP a device server has no rate of its own to miss.
    if (!pty && c.env.find("9600") != std::string::npos && c.code == kOk) continue;
    const Result r = Cli(dir_.path(), c.args, {}, c.env);
    EXPECT_EQ(r.code, c.code) << c.env << " " << c.args << "\n" << r.err;
    // The expected text is looked for on standard output after success and on standard error
    // otherwise.
    EXPECT_NE((c.code == kOk ? r.out : r.err).find(c.part), std::string::npos)
        << c.env << " " << c.args << "\n"
        << r.out << r.err;
  }
}

// A sensor that answers the connect sequence and then nothing more: every command ends with the
// time-out's exit code and one line that says what it was doing.
TEST_P(CliOnLink, EveryCommandTimesOutWhenTheSensorFallsSilentAfterConnecting) {
  // The two input files are made while a sensor still answers; the silent ones below could not
  // supply them.
  const fs::path parameters = dir_ / "p.ini";
  ASSERT_EQ(Run("get -o " + parameters.string()).code, kOk);
  const fs::path calibration = calib::test::WriteText(
      dir_ / "XF.DAT",
      calib::test::Sectioned({"7", "8", "12345", "23456", "9", "2048"},
                             calib::test::Values(2048, [](std::size_t i) { return 4 * i; })));
  struct Case {
    std::string args;
    std::string message;
    // A default that one row overrides: after a table write broken off in the middle, the state of
    // the table matters more than the time-out.
    int code = kTimeout;
  };
  std::vector<Case> cases = {
      {"get --eeprom", "did not answer in time (reading the EEPROM records)"},
      {"send " + parameters.string(), "did not answer in time (sending para0)"},
      {"run --count 3", "did not answer in time (measuring)"},
      {"video", "did not answer in time (measuring)"},
      {"record --interval 0.05 --samples 3 -o " + (dir_ / "silent.DAT").string(),
       "did not answer in time (recording)"},
      {"flash-write --info " + calibration.string(), "X-FLASH write incomplete: Timeout"},
      // The table's pages may have been erased: what is left to do is what counts.
      {"flash-write " + calibration.string(),
       "X-FLASH table not written whole: Timeout-RS-232...; the sensor's table is incomplete, "
       "write it again",
       kTableIncomplete},
      {"flash-read", "did not answer in time (reading the X-FLASH)"},
  };
  // Over TCP the baud command is refused as a usage error before it talks to the sensor, so it
  // cannot time out there.
  if (GetParam() == Link::Pty) {
    cases.push_back({"baud 57600", "did not answer in time (changing the baud rate)"});
  }
  // Each row has a sensor of its own; the rows wait out their time-outs side by side.
  std::vector<std::unique_ptr<Sensor>> sensors;
  // Declared after `sensors` and so destroyed first. The destructor of a future from std::async
  // waits for its call, so if an assertion leaves the test early, the commands still end before
  // their sensors go away.
  std::vector<std::future<Result>> results;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Six replies answer the connect sequence; from the seventh, the command's first, none come.
    sensors.push_back(
        Start(static_cast<int>(i) + 2, {"--sub-version", "318", "--fault", "silence:7"}));
    ASSERT_TRUE(sensors.back()->Ready());
    // Cli() writes to fixed file names, so calls running side by side would overwrite each other's
    // output in a shared folder.
    const fs::path rowDir = dir_ / ("row" + std::to_string(i));
    fs::create_directory(rowDir);
    // The launch policy forces a thread per row. Without it the call may be put off until get(),
    // and the rows would wait one after another. All four arguments are written out because
    // default arguments do not apply through a function pointer.
    results.push_back(std::async(std::launch::async, Cli, rowDir,
                                 cases[i].args + sensors.back()->Port(), fs::path{},
                                 std::string{}));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Waits for this row's command to end. A future gives its result only once, so it is kept in a
    // variable.
    const Result r = results[i].get();
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }
}

TEST_P(CliOnLink, TimeOutsMissingPortsAndStrangeSensorsHaveTheirOwnExitCodes) {
  // Gives no answer at all, so even the connect sequence fails: "no sensor answered", in contrast
  // to the sensors that stop later.
  const auto silent = Start(2, {"--silent"});
  // Answers the connect sequence and three measurements, then nothing more.
  const auto fading = Start(3, {"--fault", "silence:9"});
  const auto other = Start(4, {"--family", "PQ"});
  // Answers the connect sequence and three measurements, then closes the line.
  const auto vanishing = Start(5, {"--fault", "vanish:9"});
  // Closes the line when the hardware information is asked for; falls silent when para0 is.
  const auto leaving = Start(6, {"--fault", "vanish:3"});
  const auto recordless = Start(7, {"--fault", "silence:4"});
  ASSERT_TRUE(silent->Ready() && fading->Ready() && other->Ready() && vanishing->Ready() &&
              leaving->Ready() && recordless->Ready());
  // On a pseudo-terminal, a COM number that no simulator of this test has; over TCP, a free port
  // where nobody listens, so that the connection is refused.
  const std::string missing = GetParam() == Link::Pty
                                  ? " --port " + (dir_ / "ports/COM9").string()
                                  : " --port tcp://127.0.0.1:" + std::to_string(FreeLoopbackPort());
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"identify" + silent->Port(), kTimeout, "no sensor answered"},
      {"run --count 1" + silent->Port(), kTimeout, "no sensor answered"},
      {"identify" + missing, kPort, GetParam() == Link::Pty ? "Cannot open" : "refused"},
      {"identify" + other->Port(), kSensor, "Incompatible hardware"},
      {"identify" + leaving->Port(), kPort, "the port went away while reading the hardware info"},
      // Without the sensor's records, get would print the program's own as if they were its.
      {"get" + recordless->Port(), kTimeout, "did not answer in time (reading the parameters)"},
  };
  // The port is part of each row's arguments, hence Cli() and not Run(). These failures come
  // before the first result, so standard output has to stay empty.
  for (const Case& c : cases) {
    const Result r = Cli(dir_.path(), c.args);
    EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }

  // A sensor that stops answering, or goes away, in the middle of a run: the frames so far are
  // printed.
  const Result quiet = Run("run --count 100", *fading);
  EXPECT_EQ(quiet.code, kTimeout) << quiet.err;
  EXPECT_NE(quiet.err.find("did not answer in time (measuring)"), std::string::npos) << quiet.err;
  EXPECT_GE(Lines(quiet.out).size(), 2u) << quiet.out;
  const Result gone = Run("run --count 100", *vanishing);
  // A closed line ends with the port's code, while a silent sensor ends with the time-out's,
  // though both break off after the same number of replies.
  EXPECT_EQ(gone.code, kPort) << gone.err;
  EXPECT_NE(gone.err.find("the port went away while measuring"), std::string::npos) << gone.err;
  EXPECT_GE(Lines(gone.out).size(), 2u) << gone.out;
}

// ---- files the tool reads and writes
// --------------------------------------------------------------

// A sensor of sub-version 318 on a pseudo-terminal, and a parameter file it gave.
class CliFiles : public testing::Test {
 protected:
  // Sensor number 1 appears as ports/COM1, the path that Run() adds to its commands.
  CliFiles() : dir_("cli_files"), sim_(dir_.path(), 1, {"--log", "--sub-version", "318"}) {}
  void SetUp() override { ASSERT_TRUE(sim_.Ready()) << sim_.Output(); }
  Result Run(const std::string& args) {
    return Cli(dir_.path(), args + " --port " + (dir_ / "ports" / "COM1").string());
  }
  // The sensor's parameter file with one key's value replaced.
  fs::path FileWith(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& values) {
    // The sensor's file is fetched once per test and then reused, so it shows the words held at
    // the first call, not those a later send has put there.
    if (!fs::exists(dir_ / "got.ini")) {
      EXPECT_EQ(Run("get -o " + (dir_ / "got.ini").string()).code, kOk);
    }
    std::string text = ReadAll(dir_ / "got.ini");
    for (const auto& [key, value] : values) {
      // The newline in front ties the key to the start of a line; otherwise a key could match the
      // end of a longer one, such as "Teach" in "um-Teach".
      const auto at = text.find("\n" + key + " = ");
      EXPECT_NE(at, std::string::npos) << key;
      // Steps over the newline, the key and " = ": for "Average" that is 7 + 4 = 11 characters.
      const auto from = at + key.size() + 4;
      // Replaces up to the '\r' and leaves the line ending as it was. With an empty list of values
      // nothing is replaced and the result is a plain copy.
      text.replace(from, text.find('\r', from) - from, value);
    }
    return calib::test::WriteText(dir_ / name, text);
  }
  // The parameter file of a sub-version 317 sensor (layout A) on COM2, got by the tool.
  fs::path OlderLayoutFile() {
    // The simulator object lives only inside this function; the tests need just the file it gave.
    const test::SimProcess older(dir_.path(), 2, {"--sub-version", "317"});
    EXPECT_TRUE(older.Ready()) << older.Output();
    const fs::path file = dir_ / "older.ini";
    EXPECT_EQ(
        Cli(dir_.path(), "get -o " + file.string() + " --port " + (dir_ / "ports/COM2").string())
            .code,
        kOk);
    return file;
  }
  // Looks for the frame that sends parameters to RAM. Reading requests are allowed, since the tool
  // has to learn what kind of sensor it is talking to.
  bool NothingSent() const { return sim_.Output().find("00 55 00 01 00") == std::string::npos; }

  test::TempDir dir_;
  // Comes after dir_ so that the simulator object is destroyed before its folder.
  test::SimProcess sim_;
};

TEST_F(CliFiles, GetWritesThroughNoPlantedLinkAndRefusesWhatIsNotAFile) {
  const fs::path victim = calib::test::WriteText(dir_ / "victim", "the operator's own file");
  // A writer that simply opened this temporary name would follow the link and overwrite the other
  // file.
  fs::create_symlink(victim, dir_ / "out.ini.tmp");
  const Result got = Run("get -o " + (dir_ / "out.ini").string());
  ASSERT_EQ(got.code, kOk) << got.err;
  EXPECT_TRUE(HasLine(ReadAll(dir_ / "out.ini"), "[PARA0-M]"));
  EXPECT_EQ(ReadAll(victim), "the operator's own file");

  // Opening a pipe for writing blocks while nobody reads it, so the kind of file has to be found
  // out before an ordinary open.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.ini");
  fs::create_symlink("/dev/null", dir_ / "null.ini");
  const std::pair<std::string, std::string> cases[] = {
      {"fifo.ini", "it is a pipe (FIFO), not a file"},
      {"folder.ini", "it is a folder, not a file"},
      {"null.ini", "it is a device, not a file"},
  };
  for (const auto& [name, why] : cases) {
    const Result r = Run("get -o " + (dir_ / name).string());
    EXPECT_EQ(r.code, kFile) << name;
    // The whole message is compared, including the reason, which differs for each kind of target.
    EXPECT_EQ(r.err,
              "kvor-mz-cli: " + (dir_ / name).string() + ": cannot be written: " + why + "\n");
  }
  // Each target still has to be what it was: a writer that renames its finished file into place
  // would have replaced the pipe or the link.
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.ini"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.ini"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "null.ini"));
}

TEST_F(CliFiles, SendRefusesValuesThePanelsWouldNotKeepNamingEach) {
  // Three values out of range at once, to show that the tool names them all and does not stop at
  // the first.
  const fs::path file =
      FileWith("range.ini", {{"Average", "99999"}, {"Power", "-1"}, {"Eval-End", "70000"}});
  const Result r = Run("send " + file.string());
  EXPECT_EQ(r.code, kFile);
  // The message has an order of its own, Power, Eval-End, Average, and not the order in which the
  // test replaced the values.
  EXPECT_EQ(r.err, "kvor-mz-cli: " + file.string() +
                       ": out of range: Power = -1 (allowed 0..1000), Eval-End = 70000 (allowed "
                       "1..1024), Average = 99999 (allowed 0..256); nothing sent\n");
  EXPECT_TRUE(NothingSent()) << sim_.Output();

  // The edges of the ranges go.
  const fs::path edges =
      FileWith("edges.ini", {{"Average", "256"}, {"Power", "1000"}, {"Eval-End", "1024"}});
  // The limits belong to the allowed range, so 256, 1000 and 1024 have to be accepted.
  const Result sent = Run("send " + edges.string());
  EXPECT_EQ(sent.code, kOk) << sent.err;
}

TEST_F(CliFiles, AFileOfAnotherLayoutIsRefusedNamingBoth) {
  const fs::path file = OlderLayoutFile();
  // OlderLayoutFile() returns a path and can only record failures, so the test has to stop here
  // itself if no proper file came out.
  ASSERT_FALSE(HasFailure());
  const Result r = Run("send " + file.string());
  EXPECT_EQ(r.code, kFile);
  EXPECT_EQ(r.err,
            "kvor-mz-cli: " + file.string() +
                ": a parameter file for an edge or angled sensor below sub-version 318 "
                "([PARA0] and [PARA1]); this sensor is an edge or angled sensor of "
                "sub-version 318 or later and takes [PARA0-M] and [PARA1-M]; nothing sent\n");
  EXPECT_TRUE(NothingSent());
}

// diff: nothing when the file holds what the sensor holds; one line per parameter that differs,
// in the panels' units (um-Teach in millimetres); a file for another kind of sensor refused.
TEST_F(CliFiles, DiffSaysWhatAFileWouldChangeAndRefusesAnotherLayout) {
  // No replacements: the file is exactly what the sensor gave, so there must be no difference and
  // no output.
  const fs::path same = FileWith("same.ini", {});
  const Result r0 = Run("diff " + same.string());
  EXPECT_EQ(r0.code, kOk) << r0.err;
  EXPECT_EQ(r0.out, "");

  const fs::path changed = FileWith("changed.ini", {{"Average", "8"}, {"um-Teach", "12345"}});
  const Result r1 = Run("diff " + changed.string());
  EXPECT_EQ(r1.code, kFailure) << r1.err;
  const std::string got = ReadAll(dir_ / "got.ini");
  // Cuts the value of a key out of the sensor's own file, so the expected text follows the
  // simulator's defaults instead of repeating them.
  const auto valueOf = [&got](const std::string& key) {
    const auto at = got.find("\n" + key + " = ") + key.size() + 4;
    return got.substr(at, got.find('\r', at) - at);
  };
  const int teach = std::stoi(valueOf("um-Teach"));
  char teachMm[32];
  // The parameter is in micrometres but is shown in millimetres with three decimals: 12345 becomes
  // "12.345".
  std::snprintf(teachMm, sizeof teachMm, "%.3f", teach / 1000.0);
  EXPECT_EQ(r1.out, "Average: sensor " + valueOf("Average") + ", file 8\num-Teach: sensor " +
                        teachMm + ", file 12.345\n");

  // The same as JSON, with the same exit codes.
  const Result j0 = Run("diff --json " + same.string());
  EXPECT_EQ(j0.code, kOk) << j0.err;
  EXPECT_EQ(nlohmann::json::parse(j0.out),
            nlohmann::json::parse(R"({"same": true, "differences": []})"));
  const Result j1 = Run("diff " + changed.string() + " --json");
  EXPECT_EQ(j1.code, kFailure) << j1.err;
  // Lists of pairs that begin with a string become objects, and the list of two such objects
  // becomes an array. The values are strings, as the panels show them.
  const nlohmann::json expected = {
      {"same", false},
      {"differences",
       {{{"parameter", "Average"}, {"sensor", valueOf("Average")}, {"file", "8"}},
        {{"parameter", "um-Teach"}, {"sensor", std::string(teachMm)}, {"file", "12.345"}}}}};
  EXPECT_EQ(nlohmann::json::parse(j1.out), expected) << j1.out;

  const fs::path file = OlderLayoutFile();
  ASSERT_FALSE(HasFailure());
  const Result r2 = Run("diff " + file.string());
  EXPECT_EQ(r2.code, kFile);
  // Here the message has the bare file name, while send names the full path.
  EXPECT_EQ(r2.err,
            "kvor-mz-cli: older.ini is for an edge or angled sensor below sub-version 318 "
            "([PARA0] and [PARA1]); this sensor takes [PARA0-M] and [PARA1-M]\n");
  EXPECT_TRUE(NothingSent()) << sim_.Output();
}

// A recording killed at any moment keeps every row it appended whole: each row goes to the file
// in one append of its own. Killed at five moments in its first seconds.
TEST_F(CliFiles, ARecordingKilledAtAnyMomentKeepsEveryWholeRow) {
  for (const int rows : {1, 3, 8, 13, 21}) {
    const fs::path file = dir_ / ("killed" + std::to_string(rows) + ".DAT");
    // At 0.01 s per sample 32000 samples take at least 320 s, far longer than the test watches, so
    // the recording is cut off in the middle and never ends by itself.
    test::ChildProcess cli(test::BinDir() / "kvor-mz-cli",
                           {"record", "--interval", "0.01", "--samples", "32000", "-o",
                            file.string(), "--port", (dir_ / "ports" / "COM1").string()},
                           dir_ / "record.log");
    ASSERT_TRUE(cli.Running());
    // Until the file holds the header and `rows` rows, then at once.
    for (int i = 0; i < 2000 && static_cast<int>(Lines(ReadAll(file)).size()) < 7 + rows; ++i) {
      ::usleep(5000);
    }
    ::kill(cli.Pid(), SIGKILL);
    // Waits until the process is really gone, so nothing more can be appended when the file is
    // read. The result is ignored, since a killed process has no exit code worth checking.
    cli.Wait(5.0);
    const std::string text = ReadAll(file);
    // Lines() would also count a row without its ending, so the next check makes sure that the
    // last row is whole.
    ASSERT_GE(Lines(text).size(), 7u + rows) << cli.Output();
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file ends with a whole row";
    const auto lines = Lines(text);
    for (std::size_t i = 7; i < lines.size(); ++i) {
      // Five columns are separated by four tabs, so a row cut short or run together with another
      // shows up here.
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 4) << lines[i];
    }
    const Result csv = Cli(dir_.path(), "record-csv " + file.string());
    EXPECT_EQ(csv.code, kOk) << csv.err;
    // The CSV also has seven lines before its samples, so equal line counts mean that each
    // recorded row gave one CSV row.
    EXPECT_EQ(Lines(csv.out).size(), lines.size()) << "every row converts";
  }
}

TEST(Cli, RecordCsvToldAPipeAFolderOrADeviceSaysSoAtOnce) {
  // Each would hold a reader of the whole stream for ever; the test's time-out catches one.
  const test::TempDir dir("cli_read");
  // Nobody writes to this pipe, so an ordinary open for reading would wait without end.
  ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.dat");
  const std::string huge = (dir / "huge.dat").string();
  // Begins like a real recorder file, so the size is what has to be refused. It is then extended
  // to 2097153 bytes, one more than 2 * 1024 * 1024.
  calib::test::WriteText(huge, "Date:\t01-01-2026\r\n");
  fs::resize_file(huge, 2 * 1024 * 1024 + 1);
  // /dev/zero never reaches an end, so a check that first read the data would not finish.
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "fifo.dat").string(), "cannot be read: it is a pipe (FIFO), not a file"},
      {(dir / "folder.dat").string(), "cannot be read: it is a folder, not a file"},
      {"/dev/zero", "cannot be read: it is a device, not a file"},
      {huge, "too large for a recorder file (over 2 MB)"},
  };
  for (const auto& [file, why] : cases) {
    const Result r = Cli(dir.path(), "record-csv " + file);
    EXPECT_EQ(r.code, kFile) << file;
    EXPECT_EQ(r.err, "kvor-mz-cli: " + file + ": " + why + "\n");
    EXPECT_TRUE(r.out.empty());
  }
}

// The CSV goes through the safe writer: it never replaces the recording it is made from, and a
// full disk leaves the old CSV whole.
TEST(Cli, RecordCsvNeverWritesOverItsInputNorLeavesAFragment) {
  const test::TempDir dir("cli_csv");
  // Recorder files hold the micro sign as the single byte B5. In the literal the escape ends at
  // the 'm', which is no hex digit; before a letter from a to f it would have to be split.
  const std::string recording =
      "Date:\t01-02-2026\r\nTime:\t10:00:00\r\nTime-Increment[s]:\t0.5\r\n"
      "Number of Samples:\t2\r\nOffset-Value [\xB5m]:\t0\r\nSlope-Value [\xB5m/pixel]:\t1.0\r\n"
      "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]\r\n1\t2\t3\t1\t4\r\n5\t6\t7\t1\t8\r\n";
  const fs::path dat = calib::test::WriteText(dir / "rec.dat", recording);
  // The link's target is relative and so points to the recording in the same folder. With it the
  // second round names the input by another path, which a comparison of names alone would not
  // notice.
  fs::create_symlink("rec.dat", dir / "link.csv");
  for (const fs::path& target : {dat, dir / "link.csv"}) {
    const Result r = Cli(dir.path(), "record-csv " + dat.string() + " -o " + target.string());
    EXPECT_EQ(r.code, kFile) << target;
    EXPECT_NE(r.err.find("is the recorder file itself"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(dat), recording);
  }

  test::SmallDisk disk(256 * 1024);
  // Where the small disk cannot be mounted, the rest is skipped with the reason; the checks above
  // have already run by then.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const fs::path old = disk / "rec.csv";
  const std::string oldCsv(20000, 'o');
  calib::test::WriteText(old, oldCsv);
  std::string longer = recording;
  // 3000 rows of 31 bytes add 93000 bytes, so the CSV made from them needs real space on the disk.
  for (int i = 0; i < 3000; ++i) longer += "100000\t200000\t300000\t2\t400000\r\n";
  calib::test::WriteText(dir / "long.dat", longer);
  // The old CSV is already on the disk, and the long recording lies in the other folder. Filling
  // up what is left makes just the writing of the new CSV fail.
  ASSERT_TRUE(disk.Fill());
  const Result full =
      Cli(dir.path(), "record-csv " + (dir / "long.dat").string() + " -o " + old.string());
  EXPECT_EQ(full.code, kFile);
  EXPECT_EQ(full.err,
            "kvor-mz-cli: " + old.string() + ": cannot be written: No space left on device\n");
  EXPECT_EQ(ReadAll(old), oldCsv);
  // Besides the filler only the old CSV may be there: a failed write must leave no temporary file
  // behind.
  EXPECT_EQ(test::NamesIn(disk.path()), (std::vector<std::string>{"filler", "rec.csv"}));
}

// Intervals no time can be shown for, and cells a spreadsheet would run: the CSV says so in a
// note, and makes the cells text.
TEST(Cli, RecordCsvNotesTimesItCannotShowAndMakesFormulasText) {
  const test::TempDir dir("cli_cells");
  // Builds a recording of which only the interval and the rows vary, so each case differs from a
  // good file in just the point under test.
  const auto recording = [](const std::string& interval, const std::string& rows) {
    return "Date:\t01-02-2026\r\nTime:\t10:00:00\r\nTime-Increment[s]:\t" + interval +
           "\r\nNumber of Samples:\t2\r\nOffset-Value [\xB5m]:\t0\r\n"
           "Slope-Value [\xB5m/pixel]:\t1.0\r\nM-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]\r\n" +
           rows;
  };
  const std::string rows = "1\t2\t3\t1\t4\r\n5\t6\t7\t1\t8\r\n";
  // The first interval is some 285 million years, the second is far beyond any integer type; both
  // must lead to the note and not to an overflow.
  for (const char* interval : {"9e15", "1e300"}) {
    const fs::path file = calib::test::WriteText(dir / "far.dat", recording(interval, rows));
    const Result r = Cli(dir.path(), "record-csv " + file.string());
    ASSERT_EQ(r.code, kOk) << r.err;
    EXPECT_TRUE(HasLine(r.out,
                        "note,the time increment takes the samples past the year 9999: "
                        "no nominal times"))
        << interval << "\n"
        << r.out;
    // The two time cells are empty but their commas stay, so the measured values keep their
    // columns.
    EXPECT_TRUE(HasLine(r.out, "2,,,5,6,7,1,8")) << r.out;
  }
  const fs::path fine = calib::test::WriteText(dir / "fine.dat", recording("0.0001", rows));
  // Sample n lies n intervals after the start: the second at 0.0001 s is at 0.0002 s, and the
  // clock's time needs six decimals to show it. The date in the file has the month first, so
  // 01-02-2026 is 2 January.
  EXPECT_TRUE(HasLine(Cli(dir.path(), "record-csv " + fine.string()).out,
                      "2,2026-01-02T10:00:00.000200,0.0002,5,6,7,1,8"));

  // One row with each kind of cell: those starting with '=', '+' or '@' get an apostrophe in
  // front, while -2 and -1.5 are plain numbers and stay as they are.
  const fs::path planted = calib::test::WriteText(
      dir / "planted.dat", recording("0.5", "=cmd|' /C calc'!A0\t-2\t+3\t@SUM(A1)\t-1.5\r\n"));
  const Result cells = Cli(dir.path(), "record-csv " + planted.string());
  ASSERT_EQ(cells.code, kOk) << cells.err;
  EXPECT_TRUE(
      HasLine(cells.out, "1,2026-01-02T10:00:00.500,0.5,'=cmd|' /C calc'!A0,-2,'+3,'@SUM(A1),-1.5"))
      << cells.out;
}

TEST(Cli, BadCommandLinesAreRefusedBeforeAnyPortIsOpened) {
  const test::TempDir dir("cli_usage");
  // No sensor on this port: a command line refused as it should be never gets as far as opening.
  const std::string port1 = " --port " + (dir / "ports/COM1").string();
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // Besides missing and unknown words, the rows cover values that are well formed but not allowed,
  // such as a count of 0 or a rate the sensor does not have. The last row needs no port and fails
  // on its file.
  const std::vector<Case> cases = {
      {"identify", kUsage, "needs --port"},
      {"frobnicate" + port1, kUsage, "unknown command"},
      {"run --count 0" + port1, kUsage, "--count"},
      {"baud 12345" + port1, kUsage, "baud"},
      {"identify --port tcp://127.0.0.1", kUsage, "--port"},
      {"record-csv " + (dir / "none.DAT").string(), kFile, "cannot be read"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(dir.path(), c.args);
    EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }
}

TEST(Cli, EveryCommandAnswersHelpWithoutAPort) {
  const test::TempDir dir("cli_help");
  const Result all = Cli(dir.path(), "--help");
  ASSERT_EQ(all.code, kOk);
  for (const char* command : {"identify", "get", "send", "diff", "run", "video", "record",
                              "record-csv", "flash-write", "flash-read", "baud"}) {
    // The blanks around the name make it a word of its own: "record " is not satisfied by the
    // entry for record-csv.
    EXPECT_NE(all.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const Result one = Cli(dir.path(), std::string(command) + " --help");
    EXPECT_EQ(one.code, kOk) << command;
    EXPECT_EQ(one.out.rfind(std::string("Usage: kvor-mz-cli ") + command, 0), 0u) << one.out;
  }
}

TEST(Cli, TheProgramAnswersHelpAndVersionWithoutStartingItsWindow) {
  const test::TempDir dir("cli_program");
  // With no display to open, starting the window would fail: the answer must come before it.
  const fs::path program = test::BinDir() / "kvor-mz";
  for (const char* arg : {"--help", "--version"}) {
    // Naming the xcb platform keeps Qt from choosing another one that needs no display. Both
    // streams go into one file, which the failure message then shows.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                program.string() + " " + arg + " >" + (dir / "out").string() +
                                " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arg << ReadAll(dir / "out");
    // The third character tells the two options apart: 'h' for --help, which has to print the
    // usage, and 'v' for --version, which has to print 3.18.
    EXPECT_NE(ReadAll(dir / "out").find(*arg == '-' && arg[2] == 'h' ? "Usage: kvor-mz" : "3.18"),
              std::string::npos)
        << ReadAll(dir / "out");
  }
}

TEST(Cli, ComNumbersNameThePortsFolderBesideTheTool) {
  const test::TempDir dir("cli_com");
  test::SimProcess sim(dir.path(), 3);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  // A name like COM3 is looked up in the ports folder beside the executable, so the tool is copied
  // to where the simulator has put its port.
  const fs::path tool = dir / "kvor-mz-cli";
  fs::copy_file(test::BinDir() / "kvor-mz-cli", tool);
  const Result r = Cli(dir.path(), "identify --port COM3", tool);
  EXPECT_EQ(r.code, kOk) << r.err;
}

TEST(Cli, PortsListsTheDevicesWithTheirComNumbersAsTextAndJson) {
  const test::TempDir dir("cli_ports");
  test::SimProcess three(dir.path(), 3);
  test::SimProcess five(dir.path(), 5);
  ASSERT_TRUE(three.Ready() && five.Ready()) << three.Output() << five.Output();
  const fs::path tool = dir / "kvor-mz-cli";
  fs::copy_file(test::BinDir() / "kvor-mz-cli", tool);
  const std::string link3 = (dir / "ports" / "COM3").string();

  const Result text = Cli(dir.path(), "ports", tool);
  ASSERT_EQ(text.code, kOk) << text.err;
  bool listed = false;
  // The machine may have serial devices of its own in the list, so the test looks for its line and
  // does not compare the whole output.
  for (const std::string& line : Lines(text.out)) listed |= line.starts_with("COM3  " + link3);
  EXPECT_TRUE(listed) << text.out;

  const Result json = Cli(dir.path(), "ports --json", tool);
  ASSERT_EQ(json.code, kOk) << json.err;
  const nlohmann::json ports = Json(json.out).at("ports");
  std::vector<int> numbers;
  for (const auto& p : ports) {
    numbers.push_back(p.at("number").get<int>());
    EXPECT_EQ(p.at("port"), "COM" + std::to_string(p.at("number").get<int>()));
    // The label in the JSON has to be, word for word, a line of the text output.
    EXPECT_TRUE(HasLine(text.out, p.at("label").get<std::string>())) << p.dump();
    if (p.at("number") == 5) {
      EXPECT_EQ(p.at("device"), (dir / "ports" / "COM5").string());
    }
  }
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 3), numbers.end()) << json.out;
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 5), numbers.end()) << json.out;
}

// A sensor left at 115200 is found (the default rate is tried first, then the others); a port
// another program holds is skipped and never written to; a port with no device is named.
TEST(Cli, ScanFindsASensorAt115200AndSkipsAPortAnotherProgramHolds) {
  const test::TempDir dir("cli_scan");
  test::SimProcess fast(dir.path(), 3, {"--baud", "115200", "--sub-version", "318"});
  test::SimProcess held(dir.path(), 5, {"--log"});
  ASSERT_TRUE(fast.Ready() && held.Ready()) << fast.Output() << held.Output();
  const fs::path tool = dir / "kvor-mz-cli";
  fs::copy_file(test::BinDir() / "kvor-mz-cli", tool);
  // Runs on during the whole test and so keeps COM5 occupied; the count is far larger than what
  // can be measured in that time.
  test::ChildProcess holder(tool, {"run", "--port", "COM5", "--count", "100000"}, dir / "held.log");
  // Waits up to 5 s for the header and two rows. By then the holder has the port open and its
  // connect sequence is over, so the count of echo requests below has settled.
  for (int i = 0; i < 500 && Lines(holder.Output()).size() < 3; ++i) usleep(10000);
  ASSERT_GE(Lines(holder.Output()).size(), 3u) << holder.Output();
  // Echo requests the held sensor heard (its log has one line of hex per frame).
  const auto echoes = [&] {
    const auto lines = Lines(held.Output());
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with("00 55 00 05 "); });
  };
  // The starting value for the check at the end: any further echo request would have to come from
  // the scan.
  ASSERT_EQ(echoes(), 1) << "the holder's own connect sequence";

  // The occupied port comes first, so the scan also has to go on after skipping one. The skipped
  // ports are expected in the order given here.
  const Result r = Cli(dir.path(), "scan --port COM5 --port COM3 --port COM7 --json", tool);
  ASSERT_EQ(r.code, kOk) << r.err;
  const nlohmann::json scan = Json(r.out);
  ASSERT_EQ(scan.at("sensors").size(), 1u) << r.out;
  const nlohmann::json& s = scan.at("sensors")[0];
  EXPECT_EQ(s.at("port"), "COM3");
  EXPECT_EQ(s.at("device"), (dir / "ports" / "COM3").string());
  EXPECT_EQ(s.at("baud"), 115200);
  EXPECT_EQ(s.at("family"), "K-VOR-MZ");
  EXPECT_EQ(s.at("model_code"), 37);
  EXPECT_EQ(s.at("sub_version"), 318);
  EXPECT_TRUE(s.at("model").get<std::string>().starts_with("K-VOR-MZ-37")) << s.dump();
  EXPECT_EQ(s.at("firmware"), "K-VOR-MZ-37 Firmware V3.18 SIM");
  ASSERT_EQ(scan.at("skipped").size(), 2u) << r.out;
  EXPECT_EQ(scan.at("skipped")[0].at("port"), "COM5");
  EXPECT_EQ(scan.at("skipped")[0].at("reason"), "busy, another program holds it");
  EXPECT_EQ(scan.at("skipped")[1].at("port"), "COM7");
  EXPECT_NE(r.err.find("kvor-mz-cli: COM5: skipped: busy, another program holds it"),
            std::string::npos)
      << r.err;
  // The log is read again after the scan: opening the port and sending one request would have made
  // it 2.
  EXPECT_EQ(echoes(), 1) << "nothing of the scan reached the held port";

  // With a given rate the text form reports the same sensor on one line.
  const Result text = Cli(dir.path(), "scan --port COM3 --baud 115200", tool);
  ASSERT_EQ(text.code, kOk) << text.err;
  EXPECT_TRUE(text.out.starts_with("COM3 (" + (dir / "ports" / "COM3").string() +
                                   ") at 115200 baud: K-VOR-MZ, model 37 ("))
      << text.out;
  EXPECT_NE(text.out.find(", sub-version 318, firmware \"K-VOR-MZ-37 Firmware V3.18 SIM\"\n"),
            std::string::npos)
      << text.out;
}

TEST(Cli, ScanWithNoSensorAnsweringEndsWithExitCode3) {
  const test::TempDir dir("cli_scan_none");
  const Result r = Cli(dir.path(), "scan --port COM7 --json");
  // The JSON is printed even though nothing was found, so a caller can read an empty list as well
  // as the exit code.
  EXPECT_EQ(r.code, kPort);
  EXPECT_EQ(Json(r.out).at("sensors").size(), 0u) << r.out;
  EXPECT_NE(r.err.find("no sensor answered on 1 port at any baud rate"), std::string::npos)
      << r.err;
}

TEST_P(CliOnLink, ScanFindsTheSensorOnTheLink) {
  const Result r = Run("scan --json");
  ASSERT_EQ(r.code, kOk) << r.err;
  const nlohmann::json s = Json(r.out).at("sensors").at(0);
  EXPECT_EQ(" --port " + s.at("port").get<std::string>(), sim_.Port());
  EXPECT_EQ(s.at("sub_version"), 318);
  if (GetParam() == Link::Tcp) {
    EXPECT_TRUE(s.at("baud").is_null()) << "a device server's rate is its own";
  } else {
    EXPECT_EQ(s.at("baud"), 19200);
  }
}

}  // namespace
}  // namespace kvor
