// The calibration panel as the operator uses it: the service mode, the file button and what a
// loaded (or rejected) file changes.
#include "calib/calib_panel.h"

#include <gtest/gtest.h>

#include "calib/calib_rig.h"

namespace kvor::calib::test {
namespace {

// Drives the calibration panel through its controls and checks what the operator sees together
// with the data behind it. Each test builds a rig, connects it where the sensor matters, switches
// the service mode on with a right double-click and loads text through the file button. The
// sub-version of the connected sensor decides which form a file must have. A loaded file changes
// the table and, in the sectioned form, the information block and its fields; a rejected one must
// change neither, which a later write to the simulated flash confirms.
constexpr const char* kNoFile = "No valid calib.-file selected!";

// Hidden outside the service mode, while the controls in the next list stay visible there and are
// merely dimmed.
constexpr Ctl kServiceShown[] = {Ctl::CalibWriteInfo, Ctl::CalibWriteTable, Ctl::CalibWrite,
                                 Ctl::CalibRead};
constexpr Ctl kServiceEnabled[] = {Ctl::CalibFileButton, Ctl::CalibFileName, Ctl::CalibInfo0,
                                   Ctl::CalibInfo1,      Ctl::CalibInfo2,    Ctl::CalibInfo3,
                                   Ctl::CalibSpan,       Ctl::CalibStart,    Ctl::CalibSlope};

// Visibility and dimming of every control of the panel.
std::vector<std::pair<bool, bool>> PanelLooks(const gui::Ui& ui) {
  // Follows the order of kControls, so two results can be compared as a whole. It covers looks
  // alone: a changed number or text in a field does not show up here.
  std::vector<std::pair<bool, bool>> looks;
  for (const auto& info : gui::kControls) {
    if (info.panel == gui::Panel::Calib)
      looks.emplace_back(ui.IsVisible(info.ctl), ui.IsDimmed(info.ctl));
  }
  return looks;
}

// The looks at start serve as the reference: they must survive the wrong clicks and return exactly
// after the second switch.
TEST(ServiceMode, StartsOffAndARightDoubleClickOnTheTitleSwitchesIt) {
  CalibRig rig(Sensor318());
  auto& ui = rig.ui;
  const auto off = PanelLooks(ui);
  for (Ctl c : kServiceShown) EXPECT_FALSE(ui.IsVisible(c)) << gui::InfoOf(c).name;
  for (Ctl c : kServiceEnabled) EXPECT_TRUE(ui.IsDimmed(c)) << gui::InfoOf(c).name;
  // The model text works the other way round: it is shown while the service mode is off and gives
  // way when it is on.
  EXPECT_TRUE(ui.IsVisible(Ctl::CalibModelText));

  // Neither half of the gesture counts by itself, neither a single right click nor a left click on
  // the title.
  ui.RightClick(Ctl::CalibTitle);
  ui.Click(Ctl::CalibTitle);
  EXPECT_EQ(PanelLooks(ui), off) << "only a right double-click switches";

  rig.ServiceMode();
  EXPECT_TRUE(rig.app.Calib.CalibServiceMode);
  for (Ctl c : kServiceShown) EXPECT_TRUE(ui.IsVisible(c)) << gui::InfoOf(c).name;
  for (Ctl c : kServiceEnabled) EXPECT_FALSE(ui.IsDimmed(c)) << gui::InfoOf(c).name;
  EXPECT_FALSE(ui.IsVisible(Ctl::CalibModelText));

  rig.ServiceMode();
  EXPECT_FALSE(rig.app.Calib.CalibServiceMode);
  EXPECT_EQ(PanelLooks(ui), off);
}

// This way in leaves CalibServiceMode false, so reading becomes possible while the write controls
// stay hidden and the file button stays dimmed.
TEST(ServiceMode, TheServiceValueRevealsOnlyTheReadButtonAndTheSlope) {
  CalibRig rig(Sensor318());
  ShowServiceXFlashButton(rig.app);
  auto& ui = rig.ui;
  EXPECT_FALSE(rig.app.Calib.CalibServiceMode);
  EXPECT_TRUE(ui.IsVisible(Ctl::CalibRead));
  EXPECT_FALSE(ui.IsDimmed(Ctl::CalibRead));
  EXPECT_FALSE(ui.IsDimmed(Ctl::CalibSlope));
  for (Ctl c : {Ctl::CalibWrite, Ctl::CalibWriteInfo, Ctl::CalibWriteTable}) {
    EXPECT_FALSE(ui.IsVisible(c)) << gui::InfoOf(c).name;
  }
  EXPECT_TRUE(ui.IsDimmed(Ctl::CalibFileButton));
}

TEST(CalibFileButton, AsksForACalibrationFileAndACancelLoadsNothing) {
  CalibRig rig(Sensor318());
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  rig.ServiceMode();
  // A marker no file has supplied; finding it afterwards proves the cancel left the table alone.
  rig.app.Calib.CalibrationWords.fill(4321);
  // The answer must be queued before the click, because the popup is answered while the click is
  // being handled. An empty optional stands for the cancel.
  rig.ui.AnswerNextFileSelect(std::nullopt);
  rig.ui.Click(Ctl::CalibFileButton);

  ASSERT_EQ(rig.ui.Popups().size(), 1u);
  const gui::FileSelectRequest& r = rig.ui.Popups()[0].request;
  EXPECT_EQ(r.startDirectory, rig.app.Files.ProgramDir);
  EXPECT_EQ(r.defaultName, "XF-LINEAR.DAT");
  EXPECT_EQ(r.filter, "*.dat");
  EXPECT_TRUE(r.restrictExtension);
  EXPECT_EQ(r.title, "K-VOR-Calibration-File");
  EXPECT_EQ(r.buttonText, "Load");
  EXPECT_TRUE(r.allowCancel);
  EXPECT_TRUE(r.allowNewDirectory);
  EXPECT_EQ(rig.ui.GetText(Ctl::CalibFileName), kNoFile);
  EXPECT_EQ(rig.app.Calib.CalibrationWords[0], 4321);
  // With no file chosen the function returns 0, and the marker table has already been seen
  // unchanged.
  EXPECT_EQ(ReadCalibrationFile(rig.app), 0);
}

TEST(CalibFileButton, ASectionedFileGivesTheTableAndTheHeaderValuesShownInTheFields) {
  CalibRig rig(Sensor318());
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  rig.ServiceMode();
  rig.app.Calib.CalibrationWords.fill(4321);
  const InfoBlock before = rig.app.Calib.CalibInfo;
  // Word i is 3 * i, so word 1023 is 3069. With 1024 values the file covers half the table, and
  // word 1024 must still hold the marker.
  const auto path = rig.Load(Sectioned({"12", "34", "45000", "-1500", "56", "1024"},
                                       Values(1024, [](std::size_t i) { return 3 * i; })));

  EXPECT_EQ(rig.ui.GetText(Ctl::CalibFileName), path.string());
  EXPECT_EQ(rig.app.Calib.CalibrationWords[0], 0);
  EXPECT_EQ(rig.app.Calib.CalibrationWords[1023], 3069);
  EXPECT_EQ(rig.app.Calib.CalibrationWords[1024], 4321) << "the upper half keeps what it held";
  const InfoBlock& info = rig.app.Calib.CalibInfo;
  EXPECT_EQ(info[0], 12);
  EXPECT_EQ(info[1], 34);
  EXPECT_EQ(info[2], 56);
  EXPECT_EQ(info[3], 1024);
  EXPECT_EQ(SpanUm(info), 45000);
  EXPECT_EQ(StartUm(info), -1500);
  // The file has no values for these words, so they must remain as they were before the load.
  // Otherwise a later write would change them on the sensor.
  for (std::size_t w : {4u, 5u, 6u, 7u, 8u, 9u, 14u}) EXPECT_EQ(info[w], before[w]) << w;
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 12);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo1), 34);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo2), 56);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo3), 1024);
  EXPECT_EQ(rig.ui.GetReal(Ctl::CalibSpan), 45000);
  EXPECT_EQ(rig.ui.GetReal(Ctl::CalibStart), -1500);
  // Connecting cleared the log, so a single entry here could come only from what the test did
  // since.
  EXPECT_TRUE(rig.sensor.FrameLog().empty()) << "loading a file does not talk to the sensor";
}

TEST(CalibFileButton, ABareListForAnOlderSensorGivesTheTableOnly) {
  CalibRig rig(Sensor317());
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  rig.ServiceMode();
  const InfoBlock before = rig.app.Calib.CalibInfo;
  // A value typed by the operator. A bare list carries no header, so loading it must not refresh
  // the field from the information block.
  rig.ui.SetInt(Ctl::CalibInfo0, 999);
  // The two ends of the mapping: -32767 becomes word 0 and 32768 becomes word 65535.
  rig.Load(List(Values(2048, [](std::size_t i) { return i == 1 ? 32768 : -32767; })));
  EXPECT_EQ(rig.app.Calib.CalibrationWords[0], 0);
  EXPECT_EQ(rig.app.Calib.CalibrationWords[1], 65535);
  EXPECT_EQ(rig.app.Calib.CalibInfo, before);
  EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 999);
  EXPECT_NE(rig.ui.GetText(Ctl::CalibFileName), kNoFile);
}

// A rejected file leaves table, information block and fields as they were, names the reason on
// the status line, and a write afterwards sends what was loaded before.
TEST(CalibFileButton, NothingOfARejectedFileReachesTheSensor) {
  // The files fail at different depths. The first has a faultless header and runs out of table
  // values, so it would leave 90, 91 and 92 behind if the header were taken over before the table
  // is complete.
  const std::vector<std::pair<const char*, std::string>> rejected = {
      {"1000 of 1024 values", Sectioned({"90", "91", "1", "2", "92", "1024"},
                                        Values(1000, [](std::size_t) { return 7; }))},
      {"header value no number", Sectioned({"90", "91", "1", "2.5", "92", "2048"},
                                           Values(2048, [](std::size_t) { return 7; }))},
      {"information word too large", Sectioned({"90", "91", "1", "2", "65536", "2048"},
                                               Values(2048, [](std::size_t) { return 7; }))},
      {"empty", ""},
      {"binary", std::string("\0\x01\x02\xFF\xFE", 5)},
  };
  for (const auto& [name, text] : rejected) {
    SCOPED_TRACE(name);
    CalibRig rig(Sensor318());
    ASSERT_TRUE(rig.Connect(FrameLog::Clear));
    rig.ServiceMode();
    // A good file goes first, so there is a loaded state that the rejected file could spoil and
    // that the write below can send.
    rig.LoadTestTable();
    const auto table = rig.app.Calib.CalibrationWords;
    const InfoBlock info = rig.app.Calib.CalibInfo;
    const auto fields = PanelLooks(rig.ui);
    const int field0 = rig.ui.GetInt(Ctl::CalibInfo0);

    rig.Load(text, "OTHER.DAT");
    EXPECT_EQ(rig.ui.GetText(Ctl::CalibFileName), kNoFile);
    EXPECT_NE(rig.ui.StatusLine().find("Calib.-file"), std::string::npos) << rig.ui.StatusLine();
    EXPECT_EQ(rig.app.Calib.CalibrationWords, table);
    EXPECT_EQ(rig.app.Calib.CalibInfo, info);
    EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), field0);
    EXPECT_EQ(PanelLooks(rig.ui), fields);

    rig.Tick(true, true);
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.ui.StatusLine(), "XF-write successful!");
    // 12 and 56 come from the header of the good file; the rejected headers would have left 90 and
    // 92, or another value, in these words.
    EXPECT_EQ(rig.sensor.Flash()[1][0], 12);
    EXPECT_EQ(rig.sensor.Flash()[1][2], 56);
    // Samples around the places where a partial load would show: the start, the first value
    // missing from the short file, the upper half and the last word.
    for (std::size_t i : {0u, 1u, 1000u, 1024u, 2047u}) {
      EXPECT_EQ(rig.FlashTableWord(i), TableWord(i)) << i;
    }
  }
}

// No connection is made, so the sub-version stays 0. The sectioned text fails at its first item,
// and the list of ones is then accepted with 1 + 32767 = 32768.
TEST(CalibFileButton, BeforeAnySensorIsIdentifiedAFileIsABareList) {
  CalibRig rig(Sensor318());
  rig.ServiceMode();
  EXPECT_EQ(rig.app.Sensor.HardwareSubVersion, 0);
  rig.Load(
      Sectioned({"1", "2", "3", "4", "5", "2048"}, Values(2048, [](std::size_t) { return 1; })));
  EXPECT_EQ(rig.ui.GetText(Ctl::CalibFileName), kNoFile);
  rig.Load(List(Values(2048, [](std::size_t) { return 1; })));
  EXPECT_EQ(rig.app.Calib.CalibrationWords[0], 32768);
}

}  // namespace
}  // namespace kvor::calib::test
