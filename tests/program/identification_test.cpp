// The connect sequence against simulated sensors of every kind that decides behaviour.
#include "program/identification.h"

#include <gtest/gtest.h>

#include "com232/port_setup.h"
#include "program/lifecycle.h"
#include "support/rig.h"
#include "wire/parameter_set.h"

namespace kvor::program {
namespace {

using gui::Ctl;

struct Case {
  const char* name;
  sim::Identity identity;
  std::vector<int> frames;  // command codes the sensor receives, in order
  std::string status;       // the status line at the end ("" = the firmware text)
  std::string modelLine0;   // first line of the model text box ("" = not checked)
  bool buttonsDimmed;
  std::string popup;      // text of the popup ("" = none)
  wire::Layout layout;    // the layout the panels show
  std::string evalItem0;  // first evaluation item ("" = not checked)
};

sim::Identity Id(std::string firmware, std::uint16_t infoKind, std::uint16_t model,
                 std::uint16_t sub, std::uint16_t pixels = 1024, std::uint16_t video = 256) {
  sim::Identity id;
  id.firmwareText = std::move(firmware);
  id.infoKind = infoKind;
  id.modelCode = model;
  id.subVersion = sub;
  id.pixelCount = pixels;
  id.videoResolution = video;
  return id;
}

const std::string kMz = "K-VOR-MZ-37 Firmware V3.18 SIM";

std::vector<Case> Cases() {
  using L = wire::Layout;
  return {
      {"edge model 37 at 317",
       test::LayoutA(),
       {0, 5, 7, 10, 2, 2},
       "",
       "K-VOR-MZ-37",
       false,
       "",
       L::A,
       "LEFT-EDGE"},
      {"edge model at 310 reads no calibration",
       Id(kMz, 1, 55, 310),
       {0, 5, 7, 10, 2, 2},
       "",
       "K-VOR-MZ-55",
       false,
       "",
       L::A,
       "LEFT-EDGE"},
      {"sub-version 309 is refused",
       test::LayoutA(309),
       {0, 5, 7, 10},
       "Please use K-VOR-MZ-Vediv Version 3.0x !",
       "K-VOR-MZ-37",
       true,
       "Incompatible firmware-version detected!\nPlease use K-VOR-MZ-Vediv software version 3.0x !",
       L::A,
       ""},
      {"sub-version 318 reads the calibration",
       test::LayoutB(),
       {0, 5, 7, 10, 2, 2, 24},
       "",
       "K-VOR-MZ-37",
       false,
       "",
       L::B,
       "LEFT-EDGE"},
      {"angled model",
       Id(kMz, 1, 10160, 317),
       {0, 5, 7, 10, 2, 2},
       "",
       "K-VOR-MZ-160-WA",
       false,
       "",
       L::A,
       "LEFT-PEAK"},
      {"KX model at 316",
       test::LayoutC(),
       {0, 5, 7, 10, 2, 2, 24},
       "",
       "-------- K-VOR-MZ-60-KX --------",
       false,
       "",
       L::C,
       "LEFT-EDGE"},
      {"FX angled model",
       Id(kMz, 4, 10037, 317, 512),
       {0, 5, 7, 10, 2, 2},
       "",
       "-------- K-VOR-MZ-37-FX-WA --------",
       false,
       "",
       L::A,
       "LEFT-PEAK"},
      {"no model information",
       Id(kMz, 2, 37, 317),
       {0, 5, 7, 10, 2, 2},
       "",
       "No information avialable!",
       false,
       "",
       L::A,
       ""},
      {"PQ family is refused",
       Id("K-VOR-PQ-12 Firmware", 1, 37, 317),
       {0, 5, 7},
       "K-VOR-PQ-12 Firmware",
       "",
       true,
       "Incompatible hardware detected!\nPlease use K-VOR-PQ-Vediv software version!",
       L::A,
       ""},
      {"GW family is refused",
       Id("K-VOR-GW-40 Firmware", 1, 37, 317),
       {0, 5, 7},
       "K-VOR-GW-40 Firmware",
       "",
       true,
       "Incompatible hardware detected!\nPlease use K-VOR-GW-Vediv software version!",
       L::A,
       ""},
      {"unknown family is refused quietly",
       Id("SOMETHING ELSE", 1, 37, 317),
       {0, 5, 7},
       "SOMETHING ELSE",
       "",
       true,
       "",
       L::A,
       ""},
  };
}

TEST(ConnectSensor, IdentifiesEverySensorKindThatDecidesBehaviour) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    test::Rig rig(c.identity);
    program::Startup(rig.app);
    EXPECT_EQ(rig.ReceivedCodes(), c.frames);
    const std::string status = c.status.empty() ? c.identity.firmwareText : c.status;
    EXPECT_EQ(rig.ui.StatusLine(), status);
    EXPECT_EQ(rig.ui.GetText(Ctl::ConnectStatus), status);
    if (!c.modelLine0.empty()) {
      const std::string text = rig.ui.GetText(Ctl::CalibModelText);
      EXPECT_EQ(text.substr(0, text.find('\n')), c.modelLine0);
    }
    for (Ctl b : {Ctl::MainRun, Ctl::MainVideo, Ctl::MainGet, Ctl::Para2Teach}) {
      EXPECT_EQ(rig.ui.IsDimmed(b), c.buttonsDimmed);
    }
    const auto& popups = rig.ui.Popups();
    if (c.popup.empty()) {
      EXPECT_TRUE(popups.empty());
    } else {
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(popups[0].title, "Attention !!!");
      EXPECT_EQ(popups[0].text, c.popup);
    }
    EXPECT_EQ(rig.app.Profile.layout, c.layout);
    if (!c.evalItem0.empty()) {
      EXPECT_EQ(rig.ui.ItemLabel(Ctl::Para1EvalMode, 0), c.evalItem0);
    }
  }
}

TEST(ConnectSensor, TheSensorsParametersReachThePanels) {
  test::Rig rig(test::LayoutA());
  rig.sensor.Ram()[0][6] = 600;  // Teach-Value
  rig.sensor.Ram()[0][7] = 42;   // Upper-Tolerance
  program::Startup(rig.app);
  EXPECT_EQ(rig.app.Params.A.Get(wire::Field::TeachValue), 600);
  EXPECT_EQ(rig.ui.GetInt(Ctl::Para2TeachPx), 600);
  EXPECT_EQ(rig.ui.GetInt(Ctl::Para1UpperTolPx), 42);
  // Both records were fetched from RAM, para0 first.
  const auto& log = rig.sensor.FrameLog();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[4].Argument(), 0);
  EXPECT_EQ(log[5].Argument(), 1);
}

TEST(ConnectSensor, Model450SaysItsRangeByHardwareVersion) {
  for (auto [sub, line3] : {std::pair{317, "working-range = 285mm ...715mm"},
                            std::pair{318, "working-range = 285mm ...800mm"}}) {
    test::Rig rig(Id(kMz, 1, 450, static_cast<std::uint16_t>(sub)));
    program::Startup(rig.app);
    const std::string text = rig.ui.GetText(Ctl::CalibModelText);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), line3) << sub;
  }
}

TEST(ConnectSensor, PixelCountsScaleTheVideoPositions) {
  test::Rig a(Id(kMz, 1, 37, 317, 2360));
  program::Startup(a.app);
  EXPECT_EQ(a.app.Profile.pixelCount, 2360);
  EXPECT_DOUBLE_EQ(a.app.Live.VideoXPositions[255], 2550.0);
  EXPECT_DOUBLE_EQ(a.ui.GraphOf(gui::Graph::VideoGraph).xMax, 2360.0);

  test::Rig b(Id(kMz, 1, 37, 317, 1000));
  program::Startup(b.app);
  EXPECT_EQ(b.app.Profile.pixelCount, 1024);
  EXPECT_DOUBLE_EQ(b.app.Live.VideoXPositions[255], 1020.0);
}

TEST(ConnectSensor, CalibrationInformationFillsTheCalibrationPanelFrom318) {
  test::Rig rig(test::LayoutB());
  auto& info = rig.sensor.Flash()[1];
  info[0] = 7;
  info[10] = 0x7530;  // span 30000 µm
  info[11] = 0;
  info[12] = 0x4E20;  // start 20000 µm
  info[13] = 0;
  program::Startup(rig.app);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 7);
  EXPECT_DOUBLE_EQ(rig.ui.GetReal(Ctl::CalibSpan), 30000);
  EXPECT_DOUBLE_EQ(rig.ui.GetReal(Ctl::CalibStart), 20000);
  EXPECT_EQ(rig.app.Calib.CalibRangeStartUm, 20000);
  EXPECT_EQ(rig.app.Calib.CalibRangeSpanUm, 30000);
  EXPECT_FALSE(rig.ui.IsVisible(Ctl::CalibSlope));
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::CalibInfo2));
}

TEST(ConnectSensor, AnInvalidCalibrationBlockLeavesTheFieldsAsTheyWere) {
  test::Rig rig(test::LayoutB());
  rig.sensor.Flash()[1][0] = 65535;
  rig.ui.SetInt(Ctl::CalibInfo0, 123);
  rig.app.Calib.CalibRangeStartUm = 5;
  program::Startup(rig.app);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 123);
  EXPECT_EQ(rig.app.Calib.CalibRangeStartUm, 5);
  EXPECT_EQ(rig.ui.StatusLine(), kMz) << "the firmware text ends the sequence";
}

TEST(ConnectSensor, AFailedEchoOpensTheConnectionDialog) {
  test::Rig rig;
  rig.sensor.SetSilent(true);
  program::Startup(rig.app);
  EXPECT_EQ(rig.ReceivedCodes(), (std::vector<int>{0, 5}));
  EXPECT_EQ(rig.ui.StatusLine(), "Timeout-RS-232...");
  EXPECT_TRUE(rig.ui.IsPanelVisible(gui::Panel::Connect)) << "the dialog stays open after start";
  EXPECT_EQ(rig.ui.GetInt(Ctl::MainConnect), 1);
  EXPECT_TRUE(rig.ui.IsDimmed(Ctl::ConnectAccept));
  EXPECT_TRUE(rig.ui.IsDimmed(Ctl::MainRun));
}

TEST(ConnectSensor, TooFewFirmwareBytesStopTheSequence) {
  test::Rig rig;
  // The second reply is the firmware text; cut it short.
  rig.sensor.AddFault({2, sim::FaultKind::Truncate, 0.0, 40});
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.ReceivedCodes(), (std::vector<int>{0, 5, 7}));
  EXPECT_EQ(rig.ui.StatusLine(), "Error reading firmware-info!");
}

TEST(ConnectSensor, AWrongHardwareReplyIsReported) {
  test::Rig rig;
  rig.sensor.AddFault({3, sim::FaultKind::WrongCode, 0.0, 0, 11});
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.ReceivedCodes(), (std::vector<int>{0, 5, 7, 10}));
  EXPECT_EQ(rig.ui.StatusLine(), "Error reading HARDWARE-info!");
  EXPECT_FALSE(rig.ui.IsDimmed(Ctl::MainRun)) << "the family was accepted before";
}

// The port going away at any step ends the sequence there, and the operator hears which step it
// was, not the time-out or short read the loss caused.
TEST(ConnectSensor, APortLostNamesTheStepItWentAwayIn) {
  struct Case {
    int reply;  // the reply the line dies at
    const char* label;
  };
  for (const Case c :
       {Case{1, "echo check"}, Case{2, "firmware info"}, Case{3, "hardware info"},
        Case{4, "parameter read"}, Case{5, "parameter read"}, Case{6, "calibration read"}}) {
    SCOPED_TRACE(c.label);
    test::Rig rig(test::LayoutB());
    rig.sensor.AddFault({c.reply, sim::FaultKind::Vanish});
    ASSERT_TRUE(rig.Connect());
    const std::string text =
        "Port lost (" + std::string(c.label) + "): COM1 - waiting for it to come back ...";
    EXPECT_EQ(rig.ui.StatusLine(), text);
    EXPECT_EQ(rig.ui.GetText(Ctl::ConnectStatus), text);
    EXPECT_EQ(rig.sensor.FrameLog().size(), static_cast<std::size_t>(c.reply) + 1)
        << "nothing more is sent after the loss";
  }
}

// A step that gets no answer is named too, where the fixed texts do not name it already.
TEST(ConnectSensor, AParameterReadThatTimesOutIsNamedAndLeavesTheSensorAccepted) {
  test::Rig rig(test::LayoutB());
  rig.sensor.AddFault({4, sim::FaultKind::Drop});
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.ui.StatusLine(), "Timeout-RS-232... (parameter read)");
  EXPECT_FALSE(rig.ui.IsDimmed(Ctl::MainRun)) << "the sensor was accepted";
}

TEST(FirmwareText, EndsAtTheFirstZeroOrAfter72Characters) {
  std::array<std::uint8_t, 80> bytes{};
  for (auto& b : bytes) b = 'A';
  EXPECT_EQ(FirmwareTextOf(bytes.data(), 80).size(), 72u);
  bytes[10] = 0;
  EXPECT_EQ(FirmwareTextOf(bytes.data(), 80), "AAAAAAAAAA");
  EXPECT_EQ(FirmwareTextOf(bytes.data(), 5), "AAAAA") << "only bytes that arrived count";
}

}  // namespace
}  // namespace kvor::program
