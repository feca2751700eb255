// kvor-mz-cli against kvor-mz-sim on a pseudo-terminal: what each command prints, the files it
// writes, what crossed the wire, and its exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../calib/calib_files.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs kvor-mz-cli with `args` (no spaces inside one), stdout and stderr apart.
Result Cli(const fs::path& dir, const std::string& args, const fs::path& program = {}) {
  const fs::path cli = program.empty() ? test::BinDir() / "kvor-mz-cli" : program;
  const fs::path out = dir / "cli.out";
  const fs::path err = dir / "cli.err";
  const std::string command =
      cli.string() + " " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
  const int status = std::system(command.c_str());
  Result r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

// Exit codes of the tool.
constexpr int kOk = 0, kFailure = 1, kUsage = 2, kPort = 3, kTimeout = 4, kSensor = 5, kFile = 6;

class CliOnSim : public ::testing::Test {
 protected:
  CliOnSim() : dir_("cli"), sim_(dir_.path(), 1, {"--log", "--sub-version", "318"}) {}
  void SetUp() override { ASSERT_TRUE(sim_.Ready()) << sim_.Output(); }
  std::string Port() const { return "--port " + (dir_ / "ports/COM1").string(); }
  Result Run(const std::string& args) { return Cli(dir_.path(), args + " " + Port()); }

  test::TempDir dir_;
  test::SimProcess sim_;
};

TEST_F(CliOnSim, IdentifyTellsTheSensorAsTextAndAsJson) {
  const Result text = Run("identify");
  ASSERT_EQ(text.code, kOk) << text.err;
  EXPECT_NE(text.out.find("Family:      K-VOR-MZ\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Sub-version: 318\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Pixels:      1024\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Firmware:    K-VOR-MZ"), std::string::npos) << text.out;

  const Result json = Run("identify --json");
  ASSERT_EQ(json.code, kOk) << json.err;
  EXPECT_EQ(json.out.front(), '{');
  for (const char* part : {"\"model_code\": 37,", "\"family\": \"K-VOR-MZ\"",
                           "\"sub_version\": 318,", "\"pixels\": 1024,", "\"firmware\": \"K-VOR"}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part << " in " << json.out;
  }
}

TEST_F(CliOnSim, RunPrintsOneCsvRowPerFrameWithATimeColumn) {
  const Result r = Run("run --count 4");
  ASSERT_EQ(r.code, kOk) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  const auto header = Split(lines[0]);
  ASSERT_GE(header.size(), 6u);
  EXPECT_EQ(header[0], "time_s");
  EXPECT_EQ(header[1], "measured_value");
  double last = -1.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = Split(lines[i]);
    ASSERT_EQ(row.size(), header.size()) << lines[i];
    const double t = std::stod(row[0]);
    EXPECT_GT(t, last) << "the time column grows";
    last = t;
    EXPECT_GT(std::stoi(row[1]), 0) << "the simulated edge is on the line";
  }
}

TEST_F(CliOnSim, VideoPrintsTheWholeLineOfEachCycle) {
  const Result r = Run("video --count 2");
  ASSERT_EQ(r.code, kOk) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(Split(lines[0]).size(), 2u + 256u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = Split(lines[i]);
    ASSERT_EQ(row.size(), 2u + 256u);
    EXPECT_EQ(row[0], std::to_string(i));
  }
}

TEST_F(CliOnSim, RecordWritesTheRecorderFileOrItsCsv) {
  const Result dat = Run("record --interval 0.05 --samples 3 -o " + (dir_ / "r.DAT").string());
  ASSERT_EQ(dat.code, kOk) << dat.err;
  const std::string file = ReadAll(dir_ / "r.DAT");
  EXPECT_EQ(file.rfind("Date:\t", 0), 0u);
  EXPECT_EQ(Lines(file).size(), 7u + 3u) << file;

  const Result again = Run("record --interval 0.05 --samples 3 -o " + (dir_ / "r.DAT").string());
  EXPECT_EQ(again.code, kFile) << "an existing file is not overwritten";
  EXPECT_EQ(ReadAll(dir_ / "r.DAT"), file);

  const Result csv =
      Run("record --csv --interval 0.05 --samples 2 -o " + (dir_ / "r.csv").string());
  ASSERT_EQ(csv.code, kOk) << csv.err;
  const auto lines = Lines(ReadAll(dir_ / "r.csv"));
  ASSERT_EQ(lines.size(), 5u + 1u + 1u + 2u);
  EXPECT_EQ(lines[7].substr(0, 2), "1,");
  EXPECT_FALSE(fs::exists(dir_ / "r.csv.DAT")) << "the intermediate recorder file is removed";

  const Result converted = Cli(dir_.path(), "record-csv " + (dir_ / "r.DAT").string());
  ASSERT_EQ(converted.code, kOk) << converted.err;
  EXPECT_EQ(Lines(converted.out)[6],
            "sample,time,elapsed_s,M-VALUE,E-LEFT,E-RIGHT,EDGES,M-VAL[µm]");
}

TEST_F(CliOnSim, FlashWriteThenReadGivesTheFilesInformationBlock) {
  const auto values = calib::test::Values(2048, [](std::size_t i) { return 4 * i; });
  const fs::path file = calib::test::WriteText(
      dir_ / "XF.DAT", calib::test::Sectioned({"7", "8", "12345", "23456", "9", "2048"}, values));
  const Result w = Run("flash-write " + file.string());
  ASSERT_EQ(w.code, kOk) << w.err;
  const Result r = Run("flash-read --json");
  ASSERT_EQ(r.code, kOk) << r.err;
  EXPECT_NE(r.out.find("\"start_um\": 23456, \"span_um\": 12345"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("{\"words\": [7, 8, 9, 2048,", 0), 0u) << r.out;

  const Result bad =
      Run("flash-write " + calib::test::WriteText(dir_ / "bad.DAT", "junk").string());
  EXPECT_EQ(bad.code, kFile);
}

TEST_F(CliOnSim, BaudChangesTheSensorsRateAndTheToolFollowsWithBaud) {
  ASSERT_EQ(Run("baud 57600").code, kOk);
  EXPECT_EQ(Run("identify --baud 57600").code, kOk);
  EXPECT_EQ(Run("identify").code, kTimeout) << "the sensor no longer talks at 19200";
  EXPECT_EQ(Run("baud 19200 --baud 57600").code, kOk);
  EXPECT_EQ(Run("identify").code, kOk);
}

TEST_F(CliOnSim, AMalformedParameterFileIsRefusedBeforeAnythingIsSent) {
  const Result got = Run("get -o " + (dir_ / "p.ini").string());
  ASSERT_EQ(got.code, kOk) << got.err;
  std::string text = ReadAll(dir_ / "p.ini");
  const auto at = text.find("Power = ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('\n', at) - at, "Power = lots");
  calib::test::WriteText(dir_ / "bad.ini", text);

  const Result sent = Run("send " + (dir_ / "bad.ini").string());
  EXPECT_EQ(sent.code, kFile) << sent.err;
  EXPECT_NE(sent.err.find("malformed"), std::string::npos) << sent.err;
  // No send to RAM (code 1) crossed the wire.
  EXPECT_EQ(sim_.Output().find("00 55 00 01 00"), std::string::npos) << sim_.Output();
  EXPECT_EQ(Run("send " + (dir_ / "missing.ini").string()).code, kFile);
}

TEST(Cli, GetThenSendLeavesTheOtherSensorHoldingTheFirstOnesWords) {
  const test::TempDir dir("cli_copy");
  const std::string words0 = "600,1,0,2,10,1000,4,0,500,0,700,0,800,0,30";
  const std::string words1 = "300,0,1,0,0,0,1,0,0,0,0,0,0,0,0";
  test::SimProcess first(dir.path(), 1,
                         {"--sub-version", "318", "--para0", words0, "--para1", words1});
  test::SimProcess second(dir.path(), 2, {"--sub-version", "318"});
  ASSERT_TRUE(first.Ready() && second.Ready()) << first.Output() << second.Output();
  const std::string port1 = " --port " + (dir / "ports/COM1").string();
  const std::string port2 = " --port " + (dir / "ports/COM2").string();

  const Result got = Cli(dir.path(), "get -o " + (dir / "first.ini").string() + port1);
  ASSERT_EQ(got.code, kOk) << got.err;
  const Result before = Cli(dir.path(), "get" + port2);
  ASSERT_NE(before.out, ReadAll(dir / "first.ini")) << "the two sensors start out different";

  const Result sent = Cli(dir.path(), "send " + (dir / "first.ini").string() + port2);
  ASSERT_EQ(sent.code, kOk) << sent.err << sent.out;
  const Result after = Cli(dir.path(), "get" + port2);
  ASSERT_EQ(after.code, kOk);
  EXPECT_EQ(after.out, ReadAll(dir / "first.ini"));
}

TEST(Cli, SendReportsEveryWordTheSensorReadsBackOtherwise) {
  const test::TempDir dir("cli_differ");
  test::SimProcess source(dir.path(), 1, {"--sub-version", "318"});
  // The ninth reply (para0 read back after the two sends) carries one word altered.
  test::SimProcess target(dir.path(), 2, {"--sub-version", "318", "--fault", "wrongword:9:3:77"});
  ASSERT_TRUE(source.Ready() && target.Ready()) << source.Output() << target.Output();
  const fs::path file = dir / "p.ini";
  ASSERT_EQ(
      Cli(dir.path(), "get -o " + file.string() + " --port " + (dir / "ports/COM1").string()).code,
      kOk);
  const Result r =
      Cli(dir.path(), "send " + file.string() + " --port " + (dir / "ports/COM2").string());
  EXPECT_EQ(r.code, kFailure) << r.err;
  EXPECT_NE(r.err.find("para0 word 3: sent"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 word(s) read back differ"), std::string::npos) << r.err;
}

TEST(Cli, TimeOutsMissingPortsAndBadCommandLinesHaveTheirOwnExitCodes) {
  const test::TempDir dir("cli_errors");
  test::SimProcess silent(dir.path(), 1, {"--silent"});
  // Answers the connect sequence and three measurements, then nothing more.
  test::SimProcess fading(dir.path(), 2, {"--fault", "silence:9"});
  test::SimProcess other(dir.path(), 3, {"--family", "PQ"});
  ASSERT_TRUE(silent.Ready() && fading.Ready() && other.Ready())
      << silent.Output() << fading.Output() << other.Output();
  const std::string port1 = " --port " + (dir / "ports/COM1").string();
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"identify" + port1, kTimeout, "no sensor answered"},
      {"run --count 1" + port1, kTimeout, "no sensor answered"},
      {"identify --port " + (dir / "ports/COM9").string(), kPort, "Cannot open"},
      {"identify --port " + (dir / "ports/COM3").string(), kSensor, "Incompatible hardware"},
      {"identify --port tcp://127.0.0.1:1", kPort, "refused"},
      {"identify", kUsage, "needs --port"},
      {"frobnicate" + port1, kUsage, "unknown command"},
      {"run --count 0" + port1, kUsage, "--count"},
      {"baud 12345" + port1, kUsage, "baud"},
      {"record-csv " + (dir / "none.DAT").string(), kFile, "cannot be read"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(dir.path(), c.args);
    EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }

  // A sensor that stops answering in the middle of a run: the frames so far are printed.
  const Result r = Cli(dir.path(), "run --count 100 --port " + (dir / "ports/COM2").string());
  EXPECT_EQ(r.code, kTimeout) << r.err;
  EXPECT_NE(r.err.find("did not answer in time (measuring)"), std::string::npos) << r.err;
  EXPECT_GE(Lines(r.out).size(), 2u) << r.out;
}

// A sensor behind a serial device server: the same commands over a loopback TCP connection.
TEST(Cli, IdentifyGetAndRunWorkOverTcp) {
  test::TempDir dir{"cli_tcp"};
  test::TcpSimProcess sim(dir.path());
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const std::string port = " --port tcp://127.0.0.1:" + std::to_string(sim.Port());
  const Result id = Cli(dir.path(), "identify" + port);
  ASSERT_EQ(id.code, kOk) << id.err;
  EXPECT_NE(id.out.find("Family:      K-VOR-MZ\n"), std::string::npos) << id.out;
  const fs::path file = dir / "over-tcp.par";
  const Result get = Cli(dir.path(), "get -o " + file.string() + port);
  EXPECT_EQ(get.code, kOk) << get.err;
  EXPECT_TRUE(fs::exists(file));
  const Result run = Cli(dir.path(), "run --count 3" + port);
  EXPECT_EQ(run.code, kOk) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 4u) << run.out;
}

TEST(Cli, EveryCommandAnswersHelpWithoutAPort) {
  const test::TempDir dir("cli_help");
  const Result all = Cli(dir.path(), "--help");
  ASSERT_EQ(all.code, kOk);
  for (const char* command : {"identify", "get", "send", "run", "video", "record", "record-csv",
                              "flash-write", "flash-read", "baud"}) {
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
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                program.string() + " " + arg + " >" + (dir / "out").string() +
                                " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arg << ReadAll(dir / "out");
    EXPECT_NE(ReadAll(dir / "out").find(*arg == '-' && arg[2] == 'h' ? "Usage: kvor-mz" : "3.18"),
              std::string::npos)
        << ReadAll(dir / "out");
  }
}

TEST(Cli, ComNumbersNameThePortsFolderBesideTheTool) {
  const test::TempDir dir("cli_com");
  test::SimProcess sim(dir.path(), 3);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const fs::path tool = dir / "kvor-mz-cli";
  fs::copy_file(test::BinDir() / "kvor-mz-cli", tool);
  const Result r = Cli(dir.path(), "identify --port COM3", tool);
  EXPECT_EQ(r.code, kOk) << r.err;
}

}  // namespace
}  // namespace kvor
