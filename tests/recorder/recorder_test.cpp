// The data recorder against the simulated sensor on the virtual clock: what it asks for and when,
// what lands in the file, what the operator sees, and how a recording ends.
#include "recorder/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "com232/port_setup.h"
#include "program/app_settings.h"
#include "recorder/recorder_file.h"
#include "support/rig.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor::recorder {
namespace {

using gui::Ctl;
using gui::Event;

using test::ReadAll;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The sensor's own recorder frames, in the order it sent them (0x12 requests answered).
int RecorderRequests(const sim::SensorModel& sensor) {
  int n = 0;
  for (const auto& f : sensor.FrameLog()) n += f.Code() == wire::cmd::kRecorder ? 1 : 0;
  return n;
}

class Recorder : public test::LinkFixture {
 protected:
  explicit Recorder(sim::Identity identity = test::LayoutA()) : LinkFixture(std::move(identity)) {}
  void SetUp() override { ASSERT_TRUE(Connect(test::FrameLog::Clear)); }
  void Mode(int mode) { ui.Choose(Ctl::RecRs232Mode, mode); }
  void Plan(double interval, int samples) {
    ui.Enter(Ctl::RecInterval, interval);
    ui.Enter(Ctl::RecSamples, samples);
  }
  std::vector<std::string> FileLines() { return Lines(ReadAll(app.Files.RecordPath)); }
};

// ---- the file -------------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  HeaderValues values;
  std::string lines3to7;
};

TEST(RecorderFile, HeaderLinesAreByteExact) {
  const std::string micro = "\xB5";
  const std::string fiveTitles = "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[" + micro + "m]\r\n";
  const HeaderCase cases[] = {
      {"polled, slope",
       {"12-15-2026", "09:30:00", 0.5, 10, 32767, false, 1.0F, 0},
       "Time-Increment[s]:\t0.5\r\nNumber of Samples:\t10\r\nOffset-Value [" + micro +
           "m]:\t32767\r\nSlope-Value [" + micro + "m/pixel]:\t1.0\r\n" + fiveTitles},
      {"external trigger, range",
       {"12-15-2026", "09:30:00", 0.0, 32000, -1500, true, 50000.0F, 1},
       "Time-Increment[s]:\t0.0\r\nNumber of Samples:\t32000\r\nOffset-Value [" + micro +
           "m]:\t-1500\r\nRange-Value [" + micro + "m]:\t50000.0\r\n" + fiveTitles},
      {"mode 2 titles",
       {"", "", 0.01, 1, 0, false, 1046.0F / 1024, 2},
       "Time-Increment[s]:\t0.01\r\nNumber of Samples:\t1\r\nOffset-Value [" + micro +
           "m]:\t0\r\nSlope-Value [" + micro +
           "m/pixel]:\t1.0214844\r\nM-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n"},
      {"mode 3 titles",
       {"", "", 0.01, 1, 0, false, 2.0F, 3},
       "Time-Increment[s]:\t0.01\r\nNumber of Samples:\t1\r\nOffset-Value [" + micro +
           "m]:\t0\r\nSlope-Value [" + micro + "m/pixel]:\t2.0\r\nM-VAL[" + micro +
           "m]\tM-VALUE\tEDGES\r\n"},
  };
  for (const HeaderCase& c : cases) {
    const HeaderPieces h = HeaderText(c.values);
    EXPECT_EQ(h.pieces[0], "Date:\t" + c.values.date + "\r\n") << c.name;
    EXPECT_EQ(h.pieces[1], "Time:\t" + c.values.time + "\r\n") << c.name;
    std::string rest;
    for (int i = 2; i < 7; ++i) rest += h.pieces[i];
    EXPECT_EQ(rest, c.lines3to7) << c.name;
  }
}

TEST(RecorderFile, RowsAreFiveSignedIntegers) {
  wire::MeasurementRecord r;
  r.MeasuredValue = 65535;
  r.LeftEdge = 12;
  r.RightEdge = 900;
  r.EdgeCount = 2;
  r.MeasuredValueUm = -1234567;
  EXPECT_EQ(RowText(r), "65535\t12\t900\t2\t-1234567\r\n");
}

TEST(RecorderFile, RealsKeepTheirDigitsAndADecimalPoint) {
  const std::pair<double, const char*> cases[] = {{0.5, "0.5"},
                                                  {1.0, "1.0"},
                                                  {0.01, "0.01"},
                                                  {50000.0, "50000.0"},
                                                  {1.021484375, "1.021484375"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(RealText(value), text);
}

TEST(RecorderFile, AFailedAppendNeverLeavesHalfARowAndAVanishedFileIsNotRecreated) {
  test::TempDir dir{"recorder_file"};
  const auto file = dir / "RECORD.DAT";
  AppendResult r = AppendToFile(file, "Date:\t01-02-2026\r\n", 0);
  ASSERT_TRUE(r.ok);
  r = AppendToFile(file, "1\t2\t3\t4\t5\r\n", r.size);
  ASSERT_TRUE(r.ok);
  std::filesystem::remove(file);
  const AppendResult gone = AppendToFile(file, "6\t7\t8\t9\t10\r\n", r.size);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.reason, "the file is gone");
  EXPECT_FALSE(std::filesystem::exists(file)) << "a row without its header is no recording";
}

// ---- recording ------------------------------------------------------------------------------

TEST_F(Recorder, PollingEveryHalfSecondForTenSamples) {
  Mode(0);
  Plan(0.5, 10);
  const double start = pump.Timer();
  ui.Click(Ctl::RecStart);

  std::vector<double> times;
  for (const auto& f : sensor.FrameLog()) {
    if (f.Code() == wire::cmd::kRecorder) times.push_back(f.time - start);
  }
  ASSERT_EQ(times.size(), 10u);
  EXPECT_GE(times.front(), 0.5) << "the first request waits one interval";
  EXPECT_LT(times.front(), 0.52);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_NEAR(times[i] - times[i - 1], 0.5, 0.01) << i;
  }
  EXPECT_NEAR(times.back(), 5.0, 0.02) << "the interval is kept, not drifting";

  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.5");
  EXPECT_EQ(lines[3], "Number of Samples:\t10");
  EXPECT_EQ(lines[4], "Offset-Value [\xB5m]:\t32767");
  EXPECT_EQ(lines[5], "Slope-Value [\xB5m/pixel]:\t1.0");
  for (std::size_t i = 7; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    long v[5] = {};
    for (long& x : v) row >> x;
    EXPECT_FALSE(row.fail()) << lines[i];
    EXPECT_GT(v[0], 0) << "the sensor's measured value";
  }
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
  EXPECT_EQ(ui.State(Ctl::RecState).textColor, 0xE0E0E0u);
  EXPECT_EQ(ui.State(Ctl::RecState).backColor, 0x0000FFu);
  EXPECT_FALSE(ui.State(Ctl::RecState).bold);
  EXPECT_EQ(ui.StatusLine(), "Data-Recorder completed successfully!");
  EXPECT_EQ(ui.GetInt(Ctl::RecCounter), 10);
  EXPECT_FALSE(ui.IsDimmed(Ctl::RecStart));
  EXPECT_FALSE(ui.IsDimmed(Ctl::MainRun));
  EXPECT_NE(std::find(ui.StatusHistory().begin(), ui.StatusHistory().end(),
                      "Data-Recorder active!   Sample: 10"),
            ui.StatusHistory().end());
}

TEST_F(Recorder, ASilentSensorEndsWithATimeoutAndTheHeaderOnly) {
  sensor.SetSilent(true);
  Mode(0);
  Plan(0.5, 10);
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(RecorderRequests(sensor), 1);
  EXPECT_NE(std::find(ui.StatusHistory().begin(), ui.StatusHistory().end(), "Timeout RS232-Line!"),
            ui.StatusHistory().end());
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - TIMEOUT!");
  EXPECT_EQ(ui.State(Ctl::RecState).textColor, gui::kRed);
  EXPECT_EQ(ui.StatusLine(), "Data-Recorder error - rs232 timeout!");
  EXPECT_EQ(FileLines().size(), 7u);
}

TEST_F(Recorder, ExternalTriggerWritesARowForEachFrameTheSensorSends) {
  sensor.Ram()[1][1] = 1;  // RS-232 mode 1: the sensor sends on its trigger input
  sensor.SetTriggerPeriod(0.25);
  Mode(1);
  EXPECT_TRUE(ui.IsDimmed(Ctl::RecInterval));
  EXPECT_TRUE(ui.IsDimmed(Ctl::RecSamples));
  EXPECT_EQ(ui.GetInt(Ctl::Para2TriggerMode), 1);
  pump.At(pump.Timer() + 2.6, [this] { ui.Click(Ctl::RecStop); });
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(RecorderRequests(sensor), 0) << "nothing is asked for";
  const auto lines = FileLines();
  EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.0");
  EXPECT_EQ(lines[3], "Number of Samples:\t32000");
  EXPECT_NEAR(static_cast<double>(lines.size() - 7), 10.0, 1.0);
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER STOPPED!");
  EXPECT_EQ(ui.StatusLine(), "Data-Recorder stopped!");
}

// Replies the sensor should not have sent in answer to 0x12: a reply under another code, and a
// recorder frame whose pixels lie off the sensor's line (junk that begins like a frame). Neither
// writes a row, and the next request follows after the interval.
TEST_F(Recorder, APolledReplyThatIsNoRecorderFrameWritesNoRowAndTheRecordingGoesOn) {
  struct Case {
    const char* name;
    sim::Fault fault;
  };
  const Case cases[] = {
      {"a reply under code 1", {3, sim::FaultKind::WrongCode, 0, 0, 1}},
      {"a reply under code 8", {3, sim::FaultKind::WrongCode, 0, 0, 8}},
      {"a left edge at 43520 on a 1024-pixel line",
       {3, sim::FaultKind::WrongWord, 0, 0, 0, 0, 43520}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sensor.ClearFrameLog();
    sensor.AddFault(c.fault);
    Mode(0);
    Plan(0.1, 10);
    ui.Click(Ctl::RecStart);
    EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
    EXPECT_EQ(ui.StatusLine(), "Data-Recorder completed successfully!");
    EXPECT_EQ(FileLines().size(), 7u + 10u);
    EXPECT_EQ(RecorderRequests(sensor), 11) << "one interval without a row";
    for (std::size_t i = 7; i < FileLines().size(); ++i) {
      EXPECT_EQ(FileLines()[i].find("43520"), std::string::npos) << FileLines()[i];
    }
    std::filesystem::remove(app.Files.RecordPath);
  }
}

// Each row keeps the moment its reply was taken, for a CSV of the times that happened: at an
// interval shorter than an exchange the samples come one exchange apart, not one interval.
TEST_F(Recorder, EveryRowKeepsTheMomentItsReplyWasTaken) {
  Mode(0);
  Plan(0.01, 30);
  const double start = pump.Timer();
  ui.Click(Ctl::RecStart);
  ASSERT_EQ(app.Recording.SampleSeconds.size(), 30u);
  EXPECT_EQ(app.Recording.Path, app.Files.RecordPath);
  std::vector<double> asked;
  for (const auto& f : sensor.FrameLog()) {
    if (f.Code() == wire::cmd::kRecorder) asked.push_back(f.time - start);
  }
  ASSERT_EQ(asked.size(), 30u);
  const double exchange = 72 * sim::ByteTime(19200);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    // The request reached the sensor; its reply followed after the answer time and the line.
    EXPECT_GT(app.Recording.SampleSeconds[i], asked[i]) << i;
    EXPECT_LT(app.Recording.SampleSeconds[i], asked[i] + exchange) << i;
  }
  EXPECT_GT(app.Recording.SampleSeconds.back() - app.Recording.SampleSeconds.front(), 29 * exchange)
      << "thirty samples one exchange apart take over a second, not 0.3 s";
}

TEST_F(Recorder, FortyThousandSamplesStopAt32000) {
  Mode(0);
  Plan(0.01, 40000);
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(RecorderRequests(sensor), 32000);
  EXPECT_EQ(FileLines().size(), 7u + 32000u);
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
}

TEST_F(Recorder, APortPulledMidRecordingEndsItAndSaysSo) {
  Mode(0);
  Plan(0.1, 100);
  pump.At(pump.Timer() + 1.05, [this] { sensor.Vanish(); });
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - PORT LOST!");
  EXPECT_EQ(ui.StatusLine().rfind("Port lost: COM1", 0), 0u) << ui.StatusLine();
  EXPECT_GE(FileLines().size(), 7u + 9u) << "what was recorded stays";
  EXPECT_LT(pump.Timer(), 2.5) << "no time-out to wait for";
}

// The recorder cannot go on writing when its file is taken away: it says so and stops, instead of
// recording into nothing (or into a new file without a header).
TEST_F(Recorder, AFileTakenAwayMidRecordingEndsItWithAMessage) {
  Mode(0);
  Plan(0.1, 100);
  pump.At(pump.Timer() + 0.55, [this] { std::filesystem::remove(app.Files.RecordPath); });
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - FILE NOT WRITTEN!");
  EXPECT_EQ(ui.StatusLine(), "Data-Recorder error - file not written: the file is gone");
  EXPECT_FALSE(std::filesystem::exists(app.Files.RecordPath));
  EXPECT_LT(RecorderRequests(sensor), 10);
}

// The disk fills up mid-recording: the rows written stay, each whole, and the recording ends
// with a message instead of going on into nothing.
TEST_F(Recorder, ADiskThatFillsUpMidRecordingKeepsTheRowsAndEndsWithAMessage) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  app.Files.RecordPath = disk / "RECORD.DAT";
  Mode(0);
  // More rows than the file's last page holds: once that is full, nothing more fits.
  Plan(0.1, 400);
  pump.At(pump.Timer() + 1.05, [&disk] { ASSERT_TRUE(disk.Fill()); });
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(ui.GetText(Ctl::RecState), "DATA-REC. ERROR - FILE NOT WRITTEN!");
  EXPECT_EQ(ui.StatusLine(), "Data-Recorder error - file not written: the disk is full");
  EXPECT_LT(RecorderRequests(sensor), 400) << "the recording ended";
  const std::string file = ReadAll(app.Files.RecordPath);
  const std::vector<std::string> lines = Lines(file);
  ASSERT_GE(lines.size(), 7u + 9u) << "the rows before the disk filled stay";
  EXPECT_TRUE(file.ends_with("\r\n")) << "no half row";
  for (std::size_t i = 7; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 4) << lines[i];
  }
}

// A recording is planned by plain values, whatever the panel's fields say, and its result names
// how it ended, with the file and the system's reason when the file failed.
TEST_F(Recorder, ThePlanDrivesTheRecordingAndTheResultSaysHowItEnded) {
  using Kind = app::Result::Kind;
  Plan(7.0, 1);
  Mode(1);  // the panel says external trigger, every 7 s, once; the plan otherwise
  ASSERT_EQ(ui.GetReal(Ctl::RecInterval), 7.0);
  const RecordPlan plan{.mode = 0, .interval = 0.1, .samples = 5, .path = app.Files.RecordPath};
  EXPECT_EQ(RecordLoop(app, plan).kind, Kind::Answered);
  EXPECT_EQ(RecorderRequests(sensor), 5);
  EXPECT_EQ(FileLines()[2], "Time-Increment[s]:\t0.1");

  ui.AnswerNextConfirm(true);
  pump.At(pump.Timer() + 0.35, [this] { std::filesystem::remove(app.Files.RecordPath); });
  const app::Result gone = RecordLoop(app, plan);
  EXPECT_EQ(gone.kind, Kind::FileError);
  EXPECT_EQ(gone.path, app.Files.RecordPath);
  EXPECT_EQ(gone.reason, "the file is gone");

  RecordPlan longer = plan;
  longer.samples = 50;
  pump.At(pump.Timer() + 0.25, [this] { ui.Click(Ctl::RecStop); });
  EXPECT_EQ(RecordLoop(app, longer).kind, Kind::Stopped);

  ui.AnswerNextConfirm(false);
  EXPECT_EQ(RecordLoop(app, plan).kind, Kind::Stopped) << "the overwrite question answered no";

  ui.AnswerNextConfirm(true);
  sensor.SetSilent(true);
  EXPECT_EQ(RecordLoop(app, plan).kind, Kind::TimedOut);
}

TEST_F(Recorder, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysSo) {
  std::ofstream(app.Files.RecordPath) << "keep me";
  Mode(0);
  Plan(0.1, 2);
  ui.AnswerNextConfirm(false);
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(ReadAll(app.Files.RecordPath), "keep me");
  EXPECT_EQ(ui.Popups().back().title, "ATTENTION !");
  EXPECT_EQ(ui.Popups().back().text, "File already exist - overwrite ?");
  EXPECT_EQ(RecorderRequests(sensor), 0);

  ui.AnswerNextConfirm(true);
  ui.Click(Ctl::RecStart);
  EXPECT_EQ(FileLines().size(), 9u);
}

TEST_F(Recorder, ChoosingAFileAsksBeforeOverwritingAndNoKeepsTheOldChoice) {
  const auto old = app.Files.RecordPath;
  const auto other = app.Files.ProgramDir / "SERIES.DAT";
  std::ofstream(other) << "old series";
  ui.AnswerNextFileSelect(other);
  ui.AnswerNextConfirm(false);
  ui.Click(Ctl::RecFileButton);
  EXPECT_EQ(app.Files.RecordPath, old);
  EXPECT_EQ(ui.GetText(Ctl::RecFileName), old.string());
  EXPECT_EQ(ReadAll(other), "old series");
  const auto& request = ui.Popups().front().request;
  EXPECT_EQ(request.title, "K-VOR-Series Recorder-File:");
  EXPECT_EQ(request.defaultName, "RECORD.DAT");
  EXPECT_EQ(request.filter, "*.dat");

  ui.AnswerNextFileSelect(other);
  ui.AnswerNextConfirm(true);
  ui.Click(Ctl::RecFileButton);
  EXPECT_EQ(app.Files.RecordPath, other);
  EXPECT_EQ(ui.GetText(Ctl::RecFileName), other.string());
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(Recorder, PlannedDurationFollowsTheFields) {
  ui.Enter(Ctl::RecInterval, 90.0);
  ui.Enter(Ctl::RecSamples, 100);
  EXPECT_EQ(ui.GetInt(Ctl::RecDays), 0);
  EXPECT_EQ(ui.GetInt(Ctl::RecHours), 2);
  EXPECT_EQ(ui.GetInt(Ctl::RecMinutes), 30);
  EXPECT_EQ(ui.GetInt(Ctl::RecSeconds), 0);
  ui.Enter(Ctl::RecSamples, 3);
  ui.Enter(Ctl::RecInterval, 7200.0);  // an hour or more: no planned duration
  EXPECT_EQ(ui.GetInt(Ctl::RecMinutes), 4);
  EXPECT_EQ(ui.GetInt(Ctl::RecSeconds), 30);
  // The longest plan the fields allow is more seconds than 32 bits hold.
  ui.Enter(Ctl::RecInterval, 99999.0);
  ui.Enter(Ctl::RecSamples, 31999);
  EXPECT_EQ(ui.GetInt(Ctl::RecDays), 37035);
  EXPECT_EQ(ui.GetInt(Ctl::RecHours), 12);
  EXPECT_EQ(ui.GetInt(Ctl::RecMinutes), 13);
  EXPECT_EQ(ui.GetInt(Ctl::RecSeconds), 21);
  ShowDuration(app, 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
  EXPECT_EQ(ui.GetInt(Ctl::RecDays), 2);
  EXPECT_EQ(ui.GetInt(Ctl::RecHours), 3);
  EXPECT_EQ(ui.GetInt(Ctl::RecMinutes), 4);
  EXPECT_EQ(ui.GetInt(Ctl::RecSeconds), 5);
}

TEST_F(Recorder, ModeTwoCannotRecordAndDimsTheRecorder) {
  Mode(2);
  for (Ctl c :
       {Ctl::RecInterval, Ctl::RecSamples, Ctl::RecStart, Ctl::RecFileName, Ctl::RecFileButton}) {
    EXPECT_TRUE(ui.IsDimmed(c)) << gui::InfoOf(c).name;
  }
  Mode(0);
  for (Ctl c : {Ctl::RecInterval, Ctl::RecSamples, Ctl::RecStart, Ctl::RecFileName}) {
    EXPECT_FALSE(ui.IsDimmed(c)) << gui::InfoOf(c).name;
  }
}

// The service value comes from the settings file only; with none there, no interval opens the
// calibration controls.
TEST_F(Recorder, TheServiceValueOpensTheXFlashReadButton) {
  ui.SetVisible(Ctl::CalibRead, false);
  ui.Enter(Ctl::RecInterval, 4711.0);
  EXPECT_FALSE(ui.IsVisible(Ctl::CalibRead));

  std::ofstream(app.Files.SettingsPath) << "[SERVICE]\r\nService Value = 4711\r\n";
  program::ReadSettingsFile(app, app.Files.SettingsPath);
  ui.Enter(Ctl::RecInterval, 1.0);
  ui.Enter(Ctl::RecInterval, 4711.0);
  EXPECT_TRUE(ui.IsVisible(Ctl::CalibRead));
  EXPECT_FALSE(ui.IsDimmed(Ctl::CalibRead));
  EXPECT_FALSE(ui.IsDimmed(Ctl::CalibSlope));
  EXPECT_FALSE(ui.IsVisible(Ctl::CalibWrite));
}

class RecorderLayoutB : public Recorder {
 protected:
  RecorderLayoutB() : Recorder(test::LayoutB()) {}
};

TEST_F(RecorderLayoutB, TheHeaderGivesTheCalibrationRange) {
  Mode(0);
  Plan(0.2, 2);
  ui.Click(Ctl::RecStart);
  const auto lines = FileLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4], "Offset-Value [\xB5m]:\t" + std::to_string(app.Calib.CalibRangeStartUm));
  EXPECT_EQ(lines[5],
            "Range-Value [\xB5m]:\t" + RealText(static_cast<float>(app.Calib.CalibRangeSpanUm)));
}

}  // namespace
}  // namespace kvor::recorder
