// Run mode as the operator drives it, against the simulated sensor on the virtual clock.
#include "live/run_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "live/live_fixture.h"
#include "live/measurement_display.h"
#include "program/dispatch.h"
#include "program/identification.h"
#include "support/rig.h"

namespace kvor::live {
namespace {

using gui::Ctl;
using gui::Graph;

sim::Identity Sensor(std::uint16_t infoKind, std::uint16_t model, std::uint16_t sub,
                     std::uint16_t pixels = 1024) {
  sim::Identity id;
  id.infoKind = infoKind;
  id.modelCode = model;
  id.subVersion = sub;
  id.pixelCount = pixels;
  return id;
}

// A connected sensor whose object stands still at pixel 400.
class RunModeTest : public test::LiveFixture {
 protected:
  explicit RunModeTest(sim::Identity id = {}) : LiveFixture(std::move(id)) {}
  // Presses Run with the later actions scheduled; returns when run mode has ended.
  void Run() { ui.Click(Ctl::MainRun); }
  std::vector<int> Codes() const { return ReceivedCodes(); }
  // The measurement requests, without the dummy frame of the Run button's press.
  std::vector<int> Requests() const {
    std::vector<int> codes = Codes();
    if (!codes.empty() && codes.front() == 0) codes.erase(codes.begin());
    return codes;
  }
  int RollDraws(Graph graph = Graph::RollGraph) { return ui.GraphOf(graph).draws; }
  // Runs the event loop for a while after run mode ended (a late reply comes in).
  void Idle(double seconds) {
    const double end = pump.Timer() + seconds;
    while (pump.Timer() < end) pump.ProcessSystemEvents();
  }
};

TEST_F(RunModeTest, ShowsEveryFrameOfTheSensorUntilStopped) {
  StopAfter(0.5);
  Run();
  const std::vector<int> requests = Requests();
  ASSERT_GE(requests.size(), 10u);
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [](int c) { return c == 8; }))
      << "sub-version 317 asks with command 8 only";
  EXPECT_EQ(Codes().front(), 0) << "pressing Run sends the dummy frame first";
  // After the line check every request carries para0 of the set (word 6: the teach value).
  const auto& log = sensor.FrameLog();
  for (std::size_t i = 2; i < log.size(); ++i) EXPECT_EQ(log[i].DataWord(6), 512);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 400);
  EXPECT_EQ(ui.GetInt(Ctl::MainLeftEdge), 400);
  EXPECT_EQ(ui.GraphOf(Graph::RollGraph).strip[599 - 2], 400.0);
  // Each reply is shown once; the last request's reply never is (Stop came first).
  EXPECT_GE(RollDraws(), static_cast<int>(requests.size()) - 1);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainRollGraph));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainRollGraphMm));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainVideoGraph));
  EXPECT_TRUE(ui.IsVisible(Ctl::MainZoom));
  EXPECT_EQ(app.Target, app::TransferTarget::Ram);
  ExpectIdle();
}

TEST_F(RunModeTest, EachFrameIsHandedToTheWindowWhileTheNextRequestIsOnTheLine) {
  const int before = ui.GraphOf(Graph::RollGraph).drawsAfterReply;
  StopAfter(0.5);
  Run();
  ASSERT_GE(RollDraws(), 10);
  EXPECT_EQ(ui.GraphOf(Graph::RollGraph).drawsAfterReply, before)
      << "a frame drawn between a reply and the next request delays that request";
}

TEST_F(RunModeTest, EachFrameReachesTheWindowInOneReadout) {
  const int before = ui.Readouts();
  StopAfter(0.5);
  Run();
  ASSERT_GE(RollDraws(), 10);
  EXPECT_EQ(ui.Readouts() - before, RollDraws()) << "one readout per frame, roll step included";
}

TEST_F(RunModeTest, RunAndVideoAreDimmedWhileRunning) {
  bool runDimmed = false;
  bool videoDimmed = false;
  At(0.2, [&] {
    runDimmed = ui.IsDimmed(Ctl::MainRun);
    videoDimmed = ui.IsDimmed(Ctl::MainVideo);
    ui.Click(Ctl::MainRun);  // a dimmed button takes no click: no second loop
    ui.Click(Ctl::MainStop);
  });
  Run();
  EXPECT_TRUE(runDimmed);
  EXPECT_TRUE(videoDimmed);
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1);
  ExpectIdle();
}

TEST_F(RunModeTest, NoSensorMeansOneLineCheckATimeoutAndTheButtonsBack) {
  sensor.SetSilent(true);
  const double start = pump.Timer();
  Run();
  EXPECT_EQ(Requests(), (std::vector<int>{8}));
  EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
  EXPECT_NEAR(pump.Timer() - start, 1.5, 0.01);
  ExpectIdle();
}

TEST_F(RunModeTest, StopWhileARequestIsOutstandingNeverShowsItsLateReply) {
  At(0.3, [this] {
    ASSERT_EQ(app.Line.ReplyCode, 0) << "the stop should come while a request is on the line";
    ui.Click(Ctl::MainStop);
  });
  Run();
  const int draws = RollDraws();
  const std::size_t requests = Requests().size();
  ExpectIdle();
  Idle(0.2);
  EXPECT_EQ(RollDraws(), draws);
  EXPECT_EQ(Requests().size(), requests);
  // The next run starts cleanly.
  StopAfter(0.3);
  Run();
  EXPECT_GT(RollDraws(), draws + 3);
  EXPECT_FALSE(Shown("Timeout RS232-Line!"));
}

TEST_F(RunModeTest, ASensorThatStopsAnsweringEndsTheRunOneAndAHalfSecondsAfterTheLastRequest) {
  At(0.5, [this] { sensor.SetSilent(true); });
  Run();
  const double lastRequestArrived = sensor.FrameLog().back().time;
  const double lineTime = 36 * sim::ByteTime(19200);
  EXPECT_NEAR(pump.Timer() - (lastRequestArrived - lineTime), 1.5, 0.01);
  EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
  ExpectIdle();
}

TEST_F(RunModeTest, BadRepliesEndTheRunByTimeoutAndAreNeverShown) {
  struct Case {
    const char* name;
    sim::Fault fault;  // on the third reply: the line check's is the first
    int shown;         // replies shown before the run ends; 0: it does not end
  };
  const Case cases[] = {
      {"wrong code", {3, sim::FaultKind::WrongCode, 0, 0, 1}, 2},
      {"garbled", {3, sim::FaultKind::Garble}, 2},
      {"truncated", {3, sim::FaultKind::Truncate, 0, 20}, 2},
      {"dropped", {3, sim::FaultKind::Drop}, 2},
      {"late beyond the time-out", {3, sim::FaultKind::Delay, 1.6}, 2},
      {"late within the time-out", {3, sim::FaultKind::Delay, 1.3}, 0},
      // A right edge at 43520 on a 1024-pixel line: junk that begins like a reply.
      {"pixels off the line", {3, sim::FaultKind::WrongWord, 0, 0, 0, 0, 43520}, 2},
      // Bytes trailing a good reply come in after the queues were emptied for the next request
      // and stand in front of its reply: the reply is found on its sync word behind them.
      {"extra bytes after it", {3, sim::FaultKind::Extend, 0, 7}, 0},
      {"stray bytes before it", {3, sim::FaultKind::Prefix, 0, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sensor.AddFault(c.fault);
    const int draws = RollDraws();
    const double start = pump.Timer();
    StopAfter(2.5);
    Run();
    EXPECT_NE(app.Live.Measurement.RightEdge, 43520);
    if (c.shown > 0) {
      EXPECT_EQ(ui.StatusLine(), "Timeout RS232-Line!");
      EXPECT_EQ(RollDraws() - draws, c.shown) << "nothing from the bad reply on is shown";
      EXPECT_LT(pump.Timer() - start, 2.0);
      Idle(2.0);  // let the stop scheduled for this run pass
    } else {
      EXPECT_NE(ui.StatusLine(), "Timeout RS232-Line!");
      EXPECT_GT(RollDraws() - draws, 10);
    }
    ExpectIdle();
  }
}

TEST_F(RunModeTest, AByteTooManyAfterEveryReplyDoesNotStopTheRun) {
  // A noisy line, an adapter's echo, or a sensor that ends every reply with a byte more.
  for (int reply = 2; reply <= 31; ++reply) sensor.AddFault({reply, sim::FaultKind::Extend, 0, 1});
  StopAfter(2.5);
  Run();
  EXPECT_FALSE(Shown("Timeout RS232-Line!"));
  EXPECT_GE(Requests().size(), 50u);
  ExpectIdle();
}

// The adapter is pulled mid-run and plugged in again: the program says so at once, asks nothing
// of the port while it is gone, and Run reopens it, identifies the sensor and runs, all without a
// restart.
TEST_F(RunModeTest, AfterAPulledAdapterIsPluggedInAgainRunReconnectsAndRuns) {
  At(0.3, [this] { sensor.Vanish(); });
  Run();
  EXPECT_EQ(ui.StatusLine(), "Port lost: COM1 - waiting for it to come back ...");
  const std::size_t opens = ports.Opens().size();
  Idle(5.0);
  EXPECT_EQ(ports.Opens().size(), opens) << "no polling while the port is gone";

  sim::SensorModel back(sim::Identity{});
  back.SetEdgeMotion({300.0, 0.0, 8.0});
  ports.Attach(1, back);
  At(0.5, [this] { ui.Click(Ctl::MainStop); });
  Run();
  std::vector<int> codes;
  for (const auto& f : back.FrameLog()) codes.push_back(f.Code());
  ASSERT_GE(codes.size(), 8u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 6),
            (std::vector<int>{0, 5, 7, 10, 2, 2}))
      << "the connect sequence ran on the reopened port";
  for (std::size_t i = 6; i < codes.size(); ++i) EXPECT_EQ(codes[i], 8) << i;
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 300) << "the measured value of the sensor now there";
  ExpectIdle();
}

TEST_F(RunModeTest, AnAdapterPulledWhileNothingRunsIsReportedAtOnce) {
  sensor.Vanish();
  Idle(0.01);
  EXPECT_EQ(ui.StatusLine(), "Port lost: COM1 - waiting for it to come back ...");
  EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), ui.StatusLine());
}

TEST_F(RunModeTest, SendResetTeachAndGetRunInsideTheLoopAndTheRunGoesOn) {
  struct Case {
    Ctl button;
    std::vector<int> exchange;  // the codes the button's own exchange sends
    std::string status;
    int teach;  // the set's teach value afterwards: no reply of that exchange read as a frame
  };
  const Case cases[] = {
      {Ctl::MainSend, {1, 1}, "Transmission successful - Line Ok! (RAM)", 512},
      {Ctl::MainReset, {11}, "Reset of analog-output Max/Min OK!", 512},
      {Ctl::MainGet, {2, 2}, "Parameter-frame received! - Line Ok!", 512},
      {Ctl::Para2Teach, {6, 2, 2}, "Parameter-frame received! - Line Ok!", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gui::InfoOf(c.button).name);
    sensor.ClearFrameLog();
    At(0.3, [&] { ui.Click(c.button); });
    StopAfter(1.2);
    Run();
    const std::vector<int> requests = Requests();
    const auto at =
        std::search(requests.begin(), requests.end(), c.exchange.begin(), c.exchange.end());
    ASSERT_NE(at, requests.end()) << "the button's exchange went out";
    const auto after = at + static_cast<long>(c.exchange.size());
    EXPECT_GE(std::count(after, requests.end(), 8), 5) << "run mode asked on afterwards";
    EXPECT_TRUE(Shown(c.status));
    EXPECT_FALSE(Shown("Timeout RS232-Line!"));
    // Every sample's teach value is the sensor's, before or after the button: no reply of the
    // button's exchange was read as a measurement frame.
    const auto& strip = ui.GraphOf(Graph::RollGraph).strip;
    for (std::size_t k = 2; k < strip.size(); k += 6) {
      if (strip[k] != 0.0) {
        EXPECT_TRUE(strip[k] == 512 || strip[k] == c.teach) << strip[k];
      }
    }
    EXPECT_EQ(app.Params.A.Get(wire::Field::TeachValue), c.teach);
    ExpectIdle();
  }
}

TEST_F(RunModeTest, AGetInTheMiddleOfAReplyReadsTheSensorsRecordNotTheRestOfThatReply) {
  // The get goes out while a measurement reply is coming in, byte by byte.
  sensor.Ram()[0][9] = 7;  // a value the panels would not otherwise hold
  std::function<void()> clickMidReply = [&] {
    const int waiting = app.ports.BytesWaiting(1);
    if (waiting > 5 && waiting < 30) {
      ui.Click(Ctl::MainGet);
      ui.Click(Ctl::MainStop);
    } else {
      pump.At(pump.Timer() + 0.0005, clickMidReply);
    }
  };
  At(0.2, clickMidReply);
  Run();
  EXPECT_EQ(app.Params.A.para0, sensor.Ram()[0]);
  EXPECT_EQ(app.Params.A.para1, sensor.Ram()[1]);
}

// The operator saves the parameters during a run, to a file that exists, and takes two seconds
// over the overwrite question. The question is modal: the reply already on its way comes in and
// is taken while it is open, as with the real dialog; once it is answered the file is written and
// run mode asks on from that reply, without a time-out.
TEST_F(RunModeTest, AReplyComesInWhileTheOverwriteQuestionIsOpenAndTheRunGoesOn) {
  const std::filesystem::path file = app.Files.ProgramDir / "K-VOR-PARA.ini";
  std::ofstream(file) << "old";
  std::uint32_t repliesAtSave = 0;
  std::uint32_t repliesWhileAsked = 0;
  bool asked = false;
  std::size_t requestsAtSave = 0;
  std::function<void()> saveMidReply = [&] {
    const int waiting = app.ports.BytesWaiting(1);
    if (waiting < 5 || waiting > 20) {
      pump.At(pump.Timer() + 0.0005, saveMidReply);
      return;
    }
    repliesAtSave = app.Line.RepliesReceived;
    requestsAtSave = Requests().size();
    pump.At(pump.Timer() + 1.0, [&] {
      asked = ui.PopupOpen() && ui.Popups().back().kind == "confirm";
      repliesWhileAsked = app.Line.RepliesReceived;
    });
    ui.Click(Ctl::MainFile);
    ui.AnswerNextFileSelect(file, 0.0);
    ui.AnswerNextConfirm(true, 2.0);
    ui.Click(Ctl::MainSend);
  };
  At(0.3, saveMidReply);
  StopAfter(3.0);
  Run();

  ASSERT_TRUE(asked) << "the overwrite question was open a second after the save";
  EXPECT_EQ(ui.Popups().back().text, "Parameter-File already exists - overwrite ?");
  EXPECT_EQ(repliesWhileAsked, repliesAtSave + 1) << "the reply on its way came in meanwhile";
  EXPECT_GT(std::filesystem::file_size(file), 3u);
  EXPECT_TRUE(Shown("Parameter saved to file! (K-VOR-PARA.ini)"));
  EXPECT_FALSE(Shown("Timeout RS232-Line!"));
  EXPECT_GE(Requests().size(), requestsAtSave + 5) << "run mode asked on after the question";
  ExpectIdle();
}

TEST_F(RunModeTest, StopSendsADummyFrameToASensorInRs232ModeTwo) {
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    app.Params.A.Set(wire::Field::Rs232Mode, mode);
    sensor.ClearFrameLog();
    StopAfter(0.3);
    Run();
    const std::vector<int> requests = Requests();
    const bool dummy = std::find(requests.begin(), requests.end(), 0) != requests.end();
    EXPECT_EQ(dummy, mode == 2);
  }
}

class RunModeLayoutB : public RunModeTest {
 protected:
  RunModeLayoutB() : RunModeTest(Sensor(1, 37, 318)) {}
};

TEST_F(RunModeLayoutB, AlternatesTheExtendedFrameAndDecodesEachAsItsRequest) {
  StopAfter(0.6);
  Run();
  const std::vector<int> requests = Requests();
  ASSERT_GE(requests.size(), 8u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i], i % 2 == 0 ? 8 : 28) << "request " << i;
  }
  // Only a 0x1C reply carries the held maximum in micrometres, only an 8 reply in pixels.
  EXPECT_GT(app.Live.Measurement.MaximumValueUm, 0);
  EXPECT_GT(app.Live.Measurement.MaximumValue, 0);
  EXPECT_TRUE(ui.IsVisible(Ctl::MainRollGraphMm));
  EXPECT_TRUE(ui.IsVisible(Ctl::MainRollGraph));
  EXPECT_GT(RollDraws(Graph::RollGraphMm), 5);
  EXPECT_EQ(RollDraws(Graph::RollGraph), 0);
  EXPECT_EQ(ui.State(Ctl::MainAnalog1).decimals, 1);
  // The millimetre graph spans the calibrated measuring range.
  EXPECT_EQ(app.Roll.RollRangeSpanUm, app.Calib.CalibRangeSpanUm);
  EXPECT_GT(app.Roll.RollRangeSpanUm, 0);
  EXPECT_FALSE(Shown(std::string(live::kUnknownMeasuringRangeText)));
  EXPECT_DOUBLE_EQ(ui.GraphOf(Graph::RollGraphMm).yMin, app.Roll.RollRangeStartUm / 1000);
}

// A 0x1C request answered with an 8 frame is a measurement all the same: the run goes on, and the
// next request is 0x1C again, as after every 8 frame.
TEST_F(RunModeLayoutB, AnExtendedRequestAnsweredWithAPlainFrameKeepsTheRunGoing) {
  sensor.AddFault({2, sim::FaultKind::AnswerAs, 0, 0, 8});  // the first 0x1C request's reply
  StopAfter(0.8);
  Run();
  EXPECT_FALSE(Shown("Timeout RS232-Line!"));
  const std::vector<int> requests = Requests();
  ASSERT_GE(requests.size(), 8u);
  const std::vector<int> first(requests.begin(), requests.begin() + 6);
  EXPECT_EQ(first, (std::vector<int>{8, 28, 28, 8, 28, 8}));
  ExpectIdle();
}

// The calibration information could not be read at connect (the sensor's block is marked
// invalid): no measuring range is known.
class RunModeLayoutBWithoutRange : public RunModeTest {
 protected:
  RunModeLayoutBWithoutRange() : RunModeTest(Sensor(1, 37, 318)) {
    sensor.Flash()[1][0] = 65535;
    auto& ram = sensor.Ram();
    ram[0][8] = 32000;  // um-Teach 32 mm, around the object's edge at pixel 400 (31.7 mm)
    ram[0][9] = 0;
    ram[1][6] = 0;  // Hardware-Mode 0: the set's tolerances
  }
};

TEST_F(RunModeLayoutBWithoutRange, SaysSoAndColoursByTheSetsOwnBand) {
  ASSERT_EQ(app.Roll.RollRangeSpanUm, 0);
  const wire::ParameterSet& b = app.Params.B;
  ASSERT_EQ(b.Get(wire::Field::HardwareMode), 0);
  StopAfter(0.6);
  Run();
  EXPECT_TRUE(Shown(std::string(live::kUnknownMeasuringRangeText)));
  // The tolerances shown are the set's, not cut down to a range of no width.
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainUpperTolMm), b.Get(wire::Field::UmToleranceHigh) / 1000.0);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainLowerTolMm), b.Get(wire::Field::UmToleranceLow) / 1000.0);
  const std::int32_t measured = app.Live.Measurement.MeasuredValueUm;
  ASSERT_GE(measured, 32000 - b.Get(wire::Field::UmToleranceLow));
  ASSERT_LE(measured, 32000 + b.Get(wire::Field::UmToleranceHigh));
  EXPECT_EQ(ui.State(Ctl::MainMeasuredMm).textColor, gui::kDarkGreen);
  EXPECT_EQ(ui.State(Ctl::MainMeasuredValue).textColor, gui::kDarkGreen);
  // The y axis shows the measured value instead of 0 to 1 mm.
  const auto& mm = ui.GraphOf(Graph::RollGraphMm);
  EXPECT_LE(mm.yMin, measured / 1000.0);
  EXPECT_GE(mm.yMax, measured / 1000.0);
}

class RunModeKx : public RunModeTest {
 protected:
  RunModeKx() : RunModeTest(Sensor(4, 20060, 318, 512)) {}
};

TEST_F(RunModeKx, AlternatesAsFrom318ButShowsTheLayoutCPair) {
  sensor.SetEdgeMotion({200.0, 0.0, 8.0});
  StopAfter(0.6);
  Run();
  const std::vector<int> requests = Requests();
  ASSERT_GE(requests.size(), 6u);
  EXPECT_EQ(requests[0], 8);
  EXPECT_EQ(requests[1], 28);
  EXPECT_EQ(requests[2], 8);
  EXPECT_GT(RollDraws(Graph::RollGraph), 5);
  EXPECT_EQ(RollDraws(Graph::RollGraphMm), 0);
  EXPECT_EQ(ui.State(Ctl::MainAnalog1).decimals, 0);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 200);
}

}  // namespace
}  // namespace kvor::live
