#include "program/lifecycle.h"

#include <gtest/gtest.h>

#include "support/rig.h"

#include <fstream>
#include <sstream>

namespace kvor::program {
namespace {

using app::App;
using gui::Ctl;
using gui::Event;
using gui::Panel;

class Lifecycle : public test::LinkFixture {};

TEST_F(Lifecycle, StartWithoutSettingsOpensCom1At19200AndChecksTheLine) {
  Startup(app);
  ASSERT_FALSE(ports.Opens().empty());
  EXPECT_EQ(ports.Opens().front().port, 1);
  EXPECT_EQ(ports.Opens().front().baud, 19200);
  EXPECT_EQ(ReceivedCodes(), (std::vector<int>{0, 5, 7, 10, 2, 2}));
  EXPECT_EQ(ui.StatusLine(), sensor.GetIdentity().firmwareText);
  EXPECT_EQ(ui.GetText(gui::Ctl::ConnectStatus), sensor.GetIdentity().firmwareText);
  const auto& history = ui.StatusHistory();
  EXPECT_NE(std::find(history.begin(), history.end(), "Writing RS-232 dummy frame ok!"),
            history.end());
}

TEST_F(Lifecycle, ASettingsFileNamingCom7AndBaudIndex4OpensCom7At115200) {
  std::ofstream(app.Files.SettingsPath) << "[CONNECTION]\r\nCOM Port = 7\r\nBAUDRATE = 4\r\n";
  sim::Identity fast;
  fast.baudIndex = 4;
  sim::SensorModel seventh(fast);
  ports.Attach(7, seventh);
  Startup(app);
  ASSERT_FALSE(ports.Opens().empty());
  EXPECT_EQ(ports.Opens().front().port, 7);
  EXPECT_EQ(ports.Opens().front().baud, 115200);
  EXPECT_EQ(seventh.FrameLog().front().Code(), 0) << "the connect sequence ran on COM7";
  EXPECT_EQ(ui.StatusLine(), fast.firmwareText);
}

TEST_F(Lifecycle, APortThatCannotOpenIsReportedAndNoFrameIsSent) {
  sensor.Vanish();
  Startup(app);
  EXPECT_EQ(ui.StatusLine(), "Cannot open port");
  EXPECT_TRUE(sensor.FrameLog().empty());
}

// Without a sensor and without a settings file the panels show the default set the graphs are
// drawn from, not the forms' own zeros.
TEST_F(Lifecycle, AFirstStartWithoutASensorShowsTheDefaultSetOnThePanels) {
  sensor.Vanish();
  Startup(app);
  const std::pair<Ctl, double> shown[] = {{Ctl::MainEvalBegin, 1},
                                          {Ctl::MainEvalEnd, 1024},
                                          {Ctl::Para1EvalMode, 1},
                                          {Ctl::Para1UpperTolPx, 100},
                                          {Ctl::Para1LowerTolPx, 100},
                                          {Ctl::Para1Average, 2},
                                          {Ctl::Para1Polarity, 1},
                                          {Ctl::Para1HardwareMode, 1},
                                          {Ctl::Para2Power, 500},
                                          {Ctl::Para2PowerMode, 1},
                                          {Ctl::Para2VideoThreshold, 25},
                                          {Ctl::Para2TeachPx, 512},
                                          {Ctl::Para2TriggerThreshold, 256},
                                          {Ctl::Para1UpperTolMm, 0.1},
                                          {Ctl::CalibSlope, 1.0},
                                          {Ctl::CalibStart, 32767},
                                          {Ctl::Para2TeachMm, 0.512 + 32.767}};
  for (const auto& [ctl, value] : shown) {
    EXPECT_DOUBLE_EQ(ui.GetReal(ctl), value) << gui::InfoOf(ctl).name;
  }
}

TEST_F(Lifecycle, DefaultsAreTheStartUpValues) {
  app.StopFlag = app::StopState::Running;
  app.Link.ComPort = 9;
  LoadDefaults(app);
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(app.Link.BaudIndex, 1);
  EXPECT_EQ(app.Params.CommandWord, 1);
  EXPECT_EQ(app.Profile.pixelCount, 4096);
  EXPECT_EQ(app.Profile.videoMax, 255);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[0], 63);
  EXPECT_EQ(app.Live.Lines.VideoThresholdLine[255], 63);
  EXPECT_EQ(app.Live.VideoXPositions[255], 1020.0);
  EXPECT_EQ(app.Live.SampleIndexAxis[255], 255.0);
  EXPECT_EQ(app.Files.SettingsPath.filename(), "MZ-Vediv.ini");
  EXPECT_EQ(app.Files.RecordPath.filename(), "RECORD.DAT");
  EXPECT_EQ(app.About.VersionText, "Version 3.18");
}

TEST_F(Lifecycle, CloseWritesSettingsStopsWaitsClosesAndQuits) {
  Startup(app);
  ASSERT_FALSE(std::filesystem::exists(app.Files.SettingsPath));
  app.StopFlag = app::StopState::Running;  // as while run mode is active
  const double before = pump.Timer();
  CC_PANEL(app, gui::Event::Close);
  EXPECT_TRUE(std::filesystem::exists(app.Files.SettingsPath));
  EXPECT_EQ(app.StopFlag, app::StopState::Stopped);
  EXPECT_DOUBLE_EQ(pump.Timer() - before, 0.2);
  EXPECT_FALSE(ports.IsOpen(1));
  EXPECT_TRUE(ui.QuitCalled());
}

// A service engineer's settings key traces the line from the first frame on, into a file beside
// the operator's documents; the key is written back as it was read. Without it there is no trace.
TEST_F(Lifecycle, TheSettingsFilesLineTraceKeyTracesTheLineFromTheFirstFrame) {
  const auto tracedFrames = [](const std::filesystem::path& file) {
    std::istringstream in(test::ReadAll(file));
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line))
      n += !line.starts_with("#") && line.find(" TX ") != std::string::npos;
    return n;
  };
  std::ofstream(app.Files.SettingsPath) << "[SERVICE]\r\nLine Trace = \"line.txt\"\r\n";
  Startup(app);
  CC_PANEL(app, gui::Event::Close);
  const std::filesystem::path trace = app.Files.DocumentsDir / "line.txt";
  ASSERT_TRUE(std::filesystem::exists(trace));
  EXPECT_EQ(tracedFrames(trace), sensor.FrameLog().size()) << "every frame, the first included";
  EXPECT_NE(test::ReadAll(app.Files.SettingsPath).find("Line Trace = \"line.txt\""),
            std::string::npos);

  // The command line's trace goes first.
  test::Rig second;
  std::ofstream(second.app.Files.SettingsPath) << "[SERVICE]\r\nLine Trace = \"line.txt\"\r\n";
  second.app.Files.TracePath = second.programDir.path() / "asked.txt";
  program::Startup(second.app);
  program::CC_PANEL(second.app, gui::Event::Close);
  EXPECT_EQ(tracedFrames(second.app.Files.TracePath), second.sensor.FrameLog().size());
  EXPECT_FALSE(std::filesystem::exists(second.app.Files.DocumentsDir / "line.txt"));
}

TEST_F(Lifecycle, WithoutTheKeyThereIsNoTraceAndNoKeyIsWritten) {
  Startup(app);
  EXPECT_TRUE(app.Trace == nullptr);
  CC_PANEL(app, gui::Event::Close);
  EXPECT_EQ(test::ReadAll(app.Files.SettingsPath).find("Line Trace"), std::string::npos);
}

TEST_F(Lifecycle, StartShowsTheMainPanelAndTheFirstTabPanelInTheirPlaces) {
  Startup(app);
  EXPECT_TRUE(ui.IsPanelVisible(gui::Panel::Main));
  EXPECT_TRUE(ui.IsPanelVisible(gui::Panel::Para1));
  for (auto p : {gui::Panel::Para2, gui::Panel::Recorder, gui::Panel::Calib, gui::Panel::Connect}) {
    EXPECT_FALSE(ui.IsPanelVisible(p));
  }
  EXPECT_EQ(ui.PanelBounds(gui::Panel::Calib).left, 8);
  EXPECT_EQ(ui.PanelBounds(gui::Panel::Calib).top, 105);
  EXPECT_EQ(ui.PanelBounds(gui::Panel::Connect).left, 336);
  EXPECT_EQ(ui.PanelBounds(gui::Panel::Connect).top, 278);
  EXPECT_EQ(ui.GetInt(gui::Ctl::MainTabPara1), 1);
  EXPECT_EQ(ui.ActiveControl(), gui::Ctl::MainStop);
  EXPECT_FALSE(ui.IsVisible(gui::Ctl::MainHelp1));
  EXPECT_EQ(ui.GetText(gui::Ctl::MainHelp2), "HELPTEXT2");
  // The defaults' analog-output mode 0 hides the analog-output group.
  EXPECT_FALSE(ui.IsVisible(gui::Ctl::MainReset));
  EXPECT_EQ(ui.GetText(gui::Ctl::RecFileName), (app.Files.ProgramDir / "RECORD.DAT").string());
  EXPECT_EQ(ui.GetText(gui::Ctl::RecDate).size(), 10u);
}

TEST_F(Lifecycle, TheLineGraphStartsWithTheTeachBandAndTheEvaluationWindow) {
  Startup(app);
  auto& g = ui.GraphOf(gui::Graph::LineGraph);
  EXPECT_DOUBLE_EQ(g.cursors[1].x, 512);
  EXPECT_DOUBLE_EQ(g.cursors[2].x, 1);
  EXPECT_DOUBLE_EQ(g.cursors[3].x, 1024);
  ASSERT_FALSE(g.rectangles.empty());
  const auto& band = g.rectangles.front();
  EXPECT_DOUBLE_EQ(band.x0, 412);
  EXPECT_DOUBLE_EQ(band.x1, 612);
  EXPECT_DOUBLE_EQ(band.y1, 0.25);
  EXPECT_EQ(band.fill, gui::kGreen);
}

struct UiStateCase {
  int hardwareMode;
  wire::HardwareType type;
  bool toleranceDimmedBefore;
  bool toleranceDimmedAfter;
};

TEST_F(Lifecycle, ToleranceFieldsFollowTheHardwareModeForEdgeAndAngledModels) {
  using T = wire::HardwareType;
  const UiStateCase cases[] = {
      {1, T::Edge, false, true},  {3, T::Angled, false, true}, {1, T::KxLine, false, false},
      {1, T::KxLine, true, true}, {2, T::Edge, true, false},   {0, T::None, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hardwareMode);
    ui.SetInt(gui::Ctl::Para1HardwareMode, c.hardwareMode);
    test::Reprofile(app, c.type);
    ui.SetDimmed(gui::Ctl::Para1UpperTolMm, c.toleranceDimmedBefore);
    ApplyUiState(app);
    EXPECT_EQ(ui.IsDimmed(gui::Ctl::Para1UpperTolMm), c.toleranceDimmedAfter);
  }
}

TEST_F(Lifecycle, PowerModeDimsPowerOrIntegrationTime) {
  struct Case {
    int powerMode;
    int subVersion;
    wire::HardwareType type;
    bool powerDimmed;
    bool integrationDimmed;
  };
  using T = wire::HardwareType;
  const Case cases[] = {
      {1, 316, T::KxLine, true, false},  {2, 316, T::KxLine, false, true},
      {0, 316, T::KxLine, false, false}, {0, 315, T::KxLine, false, true},
      {0, 318, T::Edge, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.powerMode);
    ui.SetInt(gui::Ctl::Para2PowerMode, c.powerMode);
    app.Sensor.HardwareSubVersion = static_cast<std::uint16_t>(c.subVersion);
    test::Reprofile(app, c.type);
    ApplyUiState(app);
    EXPECT_EQ(ui.IsDimmed(gui::Ctl::Para2Power), c.powerDimmed);
    EXPECT_EQ(ui.IsDimmed(gui::Ctl::Para2IntegrationTime), c.integrationDimmed);
  }
}

TEST_F(Lifecycle, OtherPanelEventsDoNotClose) {
  Startup(app);
  CC_PANEL(app, gui::Event::Resize);
  EXPECT_TRUE(ports.IsOpen(1));
  EXPECT_FALSE(ui.QuitCalled());
}

}  // namespace
}  // namespace kvor::program
