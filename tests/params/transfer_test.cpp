// Parameter transfer with the sensor's RAM and EEPROM and with parameter files.
#include "params/transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "params/parameter_file.h"
#include "program/dispatch.h"
#include "settings/ini_file.h"
#include "support/rig.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor::params {
namespace {

using app::TransferTarget;
using gui::Ctl;

// The fixture drives transfers the way an operator does, through button events, and then checks
// three places: the frames the simulated sensor logged, the parameter sets in app, and the
// controls and status line of ui. Ring items are filled before the port is opened, and a failed
// open is fatal, so no test body runs without a link.
class Transfer : public test::LinkFixture {
 protected:
  void SetUp() override {
    gui::InitRingItems(ui);
    ASSERT_EQ(com232::OpenSerialPort(app, 1, 1), 0);
  }
  // A press is two events, the click and then the commit, so a handler bound to either one runs as
  // it would in the program. Dispatch does the whole transfer before it returns, which is why the
  // tests can check results on the next line.
  void Press(Ctl button) {
    program::Dispatch(app, button, gui::Event::LeftClick);
    program::Dispatch(app, button, gui::Event::Commit);
  }
  void Target(TransferTarget t) { SetTransferTarget(app, t); }
};

// All four start values differ, so the request's contents and the reply's effect can be told
// apart: the frames must carry 321 and 654 out, and afterwards the sets must hold 777 and 888 from
// the EEPROM.
TEST_F(Transfer, EepromGetAsksForBothRecordsWithTheCurrentCopies) {
  app.Params.A.para0[0] = 321;
  app.Params.A.para1[0] = 654;
  sensor.Eeprom()[0][0] = 777;
  sensor.Eeprom()[1][0] = 888;
  Target(TransferTarget::Eeprom);
  Press(Ctl::MainGet);
  const auto& log = sensor.FrameLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Code(), 4);
  EXPECT_EQ(log[0].Argument(), 0);
  EXPECT_EQ(log[0].DataWord(0), 321);
  EXPECT_EQ(log[1].Code(), 4);
  EXPECT_EQ(log[1].Argument(), 1);
  EXPECT_EQ(log[1].DataWord(0), 654);
  EXPECT_EQ(app.Params.A.para0[0], 777);
  EXPECT_EQ(app.Params.A.para1[0], 888);
  EXPECT_EQ(ui.StatusLine(), "Parameter-frame received! - Line Ok!");
}

// Power is typed into the control only, never into the set, so finding 700 in the frame proves the
// controls were collected first. The frame code names the target: 1 for RAM here, 3 for EEPROM in
// the second half.
TEST_F(Transfer, RamSendSendsPara0ThenPara1ATenthOfASecondApart) {
  ui.SetInt(Ctl::Para2Power, 700);
  Press(Ctl::MainSend);
  const auto& log = sensor.FrameLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Code(), 1);
  EXPECT_EQ(log[0].Argument(), 0);
  EXPECT_EQ(log[0].DataWord(0), 700) << "the panels are read before sending";
  EXPECT_EQ(log[1].Code(), 1);
  EXPECT_EQ(log[1].Argument(), 1);
  // The two checks together allow a gap from 0.1 to 0.15 seconds. The tolerance alone would also
  // accept 0.05, which is shorter than the pause the send must keep.
  EXPECT_NEAR(log[1].time - log[0].time, 0.1, 0.05);
  EXPECT_GE(log[1].time - log[0].time, 0.1);
  EXPECT_EQ(sensor.Ram()[0][0], 700);
  EXPECT_EQ(ui.StatusLine(), "Transmission successful - Line Ok! (RAM)");

  Target(TransferTarget::Eeprom);
  Press(Ctl::MainSend);
  // The last logged frame belongs to the second send, so its code shows the changed target took
  // effect. The EEPROM word then confirms that para0 landed there too.
  EXPECT_EQ(sensor.FrameLog().back().Code(), 3);
  EXPECT_EQ(sensor.Eeprom()[0][0], 700);
}

// The lines the graphs draw are the set's as the panels read it: carrying the set to the sensor
// draws nothing of its own (a layout-B lower bound below 0 stays at 0).
TEST_F(Transfer, ASendLeavesTheLinesAsThePanelsDrewThem) {
  // The lines are in micrometres: teach 0.1 mm gives 100, the upper bound is 100 + 500 = 600, and
  // the lower bound would be 100 - 500 = -400, which is held at 0.
  AsIfIdentified(wire::Layout::B);
  ui.SetReal(Ctl::Para2TeachMm, 0.1);
  ui.SetReal(Ctl::Para1UpperTolMm, 0.5);
  ui.SetReal(Ctl::Para1LowerTolMm, 0.5);
  Press(Ctl::MainSend);
  ASSERT_EQ(sensor.FrameLog().size(), 2u);
  EXPECT_EQ(sensor.Ram()[0][8], 100) << "um-Teach, low word";
  EXPECT_EQ(app.Live.Lines.TeachLine[0], 100);
  EXPECT_EQ(app.Live.Lines.LowerBoundLine[0], 0);
  EXPECT_EQ(app.Live.Lines.UpperBoundLine[0], 600);
}

// Para0's reply missing, late (it would land as para1's), of a wrong code or garbled: para1 is
// not asked for, neither record changes, the status line says why, and the panels still show the
// set as every Get does.
TEST_F(Transfer, ASpoiltPara0ReplyLeavesBothRecordsAndSaysSo) {
  // Each case pairs one fault with the status text it must cause. A delay of 1.6 seconds outlasts
  // the program's wait, so it reads as a timeout like a dropped reply, while a well-formed frame
  // with the wrong code gets a message of its own.
  struct Case {
    const char* name;
    sim::Fault fault;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"dropped", {1, sim::FaultKind::Drop}, "Timeout-RS-232..."},
      {"late",
       {.replyNumber = 1, .kind = sim::FaultKind::Delay, .seconds = 1.6},
       "Timeout-RS-232..."},
      {"wrong code",
       {.replyNumber = 1, .kind = sim::FaultKind::WrongCode, .code = 1},
       "Parameter-frame not valid - parameters unchanged!"},
      {"garbled", {1, sim::FaultKind::Garble}, "Timeout-RS-232..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass expects reply number 1 to be the answer to its own Get, however many replies
    // earlier passes have used up.
    sensor.AddFault(c.fault);
    // Sensor, set and control get different values so the outcome is unambiguous: 600 or 999 in
    // the set would mean a bad reply was taken, and 5 left in the control would mean the panels
    // were not refreshed. The expected 77 is the set's own value.
    sensor.Ram()[0][0] = 600;
    sensor.Ram()[1][0] = 999;  // Trigger-Threshold
    app.Params.A.para0[0] = 500;
    app.Params.A.para1[0] = 77;
    ui.SetInt(Ctl::Para2TriggerThreshold, 5);
    // The log keeps growing over the passes, so the check counts from here: one more frame means
    // that para1 was not requested.
    const std::size_t asked = sensor.FrameLog().size();
    Press(Ctl::MainGet);
    ASSERT_EQ(sensor.FrameLog().size(), asked + 1) << "para0 only";
    EXPECT_EQ(ui.StatusLine(), c.status);
    EXPECT_EQ(ui.GetText(Ctl::ConnectStatus), c.status);
    EXPECT_EQ(app.Params.A.para0[0], 500);
    EXPECT_EQ(app.Params.A.para1[0], 77);
    EXPECT_EQ(ui.GetInt(Ctl::Para2TriggerThreshold), 77) << "the set is shown as it stands";
    pump.Delay(2.0);  // a late reply is over before the next case
  }
  // Record 0 is fetched directly here, not through the button. The 5 typed into the control
  // survives, so refreshing the panels belongs to the complete Get and not to each single frame.
  GetParameterFrame(app, TransferTarget::Ram, 0);
  ui.SetInt(Ctl::Para2TriggerThreshold, 5);
  GetParameterFrame(app, TransferTarget::Ram, 0);
  EXPECT_EQ(ui.GetInt(Ctl::Para2TriggerThreshold), 5) << "a para0 get alone shows nothing";
}

// A para0 acknowledgement that does not come (late, or garbled so that no sync word is left):
// para1 is not sent, and the send is not called successful. One behind stray bytes is found on
// its sync word and counts.
TEST_F(Transfer, ASendWhosePara0IsNotAcknowledgedStopsThereAndSaysSo) {
  // As in the Get test, the send must go no further than one frame per pass. The pause of 2
  // seconds at the end of a pass outlasts the 1.6 second delay, so a late acknowledgement cannot
  // be taken for the answer to the next send.
  const std::vector<std::pair<const char*, sim::Fault>> cases = {
      {"late", {.replyNumber = 1, .kind = sim::FaultKind::Delay, .seconds = 1.6}},
      {"garbled", {1, sim::FaultKind::Garble}},
  };
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    sensor.AddFault(fault);
    const std::size_t sent = sensor.FrameLog().size();
    Press(Ctl::MainSend);
    EXPECT_EQ(sensor.FrameLog().size(), sent + 1) << "para0 only";
    EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
    pump.Delay(2.0);
  }
  // This is the counterpart to the failing cases: three bytes ahead of an intact acknowledgement
  // must not count as a failure, so the frame count rises by two instead of one.
  sensor.AddFault({.replyNumber = 1, .kind = sim::FaultKind::Prefix, .bytes = 3});
  const std::size_t sent = sensor.FrameLog().size();
  Press(Ctl::MainSend);
  EXPECT_EQ(sensor.FrameLog().size(), sent + 2) << "stray bytes in front: para0 and para1";
  EXPECT_EQ(ui.StatusLine(), "Transmission successful - Line Ok! (RAM)");
}

// Only the stop flag is set to Running before the press; the reply code left behind after the send
// is what the run loop continues from.
TEST_F(Transfer, ASendDuringARunReArmsTheRunLoop) {
  app.StopFlag = app::StopState::Running;
  Press(Ctl::MainSend);
  EXPECT_EQ(app.Line.ReplyCode, 8);
}

// The serial port is open in these tests too, as the inherited SetUp opens it. An empty frame log
// therefore means that the file transfer sent nothing, not that there was no link to send on.
class TransferFile : public Transfer {
 protected:
  std::filesystem::path File() const { return app.Files.ProgramDir / "K-VOR-PARA.ini"; }
};

// The answer to the file dialog has to be queued before the press, because the dialog opens while
// the event is being handled. The file does not exist yet, so no overwrite question follows and
// the last popup is the file dialog itself.
TEST_F(TransferFile, SavingToANewFileWritesItAndNamesIt) {
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(File());
  Press(Ctl::MainSend);
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(ui.StatusLine(), "Parameter saved to file! (K-VOR-PARA.ini)");
  EXPECT_TRUE(sensor.FrameLog().empty());
  const auto& request = ui.Popups().back().request;
  EXPECT_EQ(request.title, "K-VOR-MZ-Series Parameter File");
  EXPECT_EQ(request.defaultName, "K-VOR-PARA.ini");
  EXPECT_EQ(request.filter, "*.ini");
  EXPECT_EQ(request.startDirectory, app.Files.ProgramDir);
}

TEST_F(TransferFile, AnExistingFileIsOverwrittenOnlyWhenTheOperatorSaysSo) {
  // A hardware type gives the program a layout, and with it sections to write. Without one the
  // saved file has no sections, and the size check after the overwrite would have little to go by.
  test::Reprofile(app, wire::HardwareType::Edge);
  Target(TransferTarget::File);
  // The unnamed stream closes at the end of the statement, so the three bytes are on disk before
  // the program looks at the file. Exactly 3 bytes after a refusal means untouched, more than 3
  // after consent means rewritten.
  std::ofstream(File()) << "old";
  ui.AnswerNextFileSelect(File());
  ui.AnswerNextConfirm(false);
  Press(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Parameter not saved to file!");
  EXPECT_EQ(std::filesystem::file_size(File()), 3u);
  EXPECT_EQ(ui.Popups().back().title, "ATTENTION!");
  EXPECT_EQ(ui.Popups().back().text, "Parameter-File already exists - overwrite ?");

  ui.AnswerNextFileSelect(File());
  ui.AnswerNextConfirm(true);
  Press(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Parameter saved to file! (K-VOR-PARA.ini)");
  EXPECT_GT(std::filesystem::file_size(File()), 3u);
}

// An empty answer stands for a cancelled dialog. A cancelled save and a failed write share one
// message, while a cancelled read has another. The second path lies in a folder that does not
// exist, so the write itself must fail.
TEST_F(TransferFile, CancelledDialogsAndFailedWritesAreReported) {
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(std::nullopt);
  Press(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Parameter saving to file failed!");

  ui.AnswerNextFileSelect(app.Files.ProgramDir / "missing-folder" / "x.ini");
  Press(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Parameter saving to file failed!");

  ui.AnswerNextFileSelect(std::nullopt);
  Press(Ctl::MainGet);
  EXPECT_EQ(ui.StatusLine(), "Parameter not read from file!");
}

// A full disk and a write-protected medium (a small file system of the test's own; both bind
// root too): the save is reported as failed and the old file stays whole, with no temporary.
class TransferFileOnAFaultyDisk : public TransferFile,
                                  public testing::WithParamInterface<bool (test::SmallDisk::*)()> {
};

// The old file is written before the fault is switched on, since afterwards the disk takes no more
// data. The directory listing is taken after the fault, so anything the fault itself put there
// belongs to the baseline. Where the small disk cannot be mounted the test is skipped, not failed.
TEST_P(TransferFileOnAFaultyDisk, OverwritingFailsVisiblyAndKeepsTheOldFile) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::filesystem::path file = disk / "K-VOR-PARA.ini";
  const std::string old = "[PARA0]\r\nPower = 7\r\n\r\n";
  std::ofstream(file, std::ios::binary) << old;
  ASSERT_TRUE((disk.*GetParam())());
  const std::vector<std::string> names = test::NamesIn(disk.path());
  test::Reprofile(app, wire::HardwareType::Edge);
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(file);
  // Consent is given so the save gets past the overwrite question and reaches the write that must
  // fail.
  ui.AnswerNextConfirm(true);
  Press(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Parameter saving to file failed!");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  EXPECT_EQ(test::NamesIn(disk.path()), names) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Faults, TransferFileOnAFaultyDisk,
                         testing::Values(&test::SmallDisk::Fill, &test::SmallDisk::MakeReadOnly),
                         [](const auto& info) {
                           // The name comes from the position in the value list, so reordering or
                           // extending that list means changing this expression as well.
                           return std::string(info.index == 0 ? "FullDisk" : "ReadOnlyMedium");
                         });

// The file is made directly with the writer, and 345 differs from the default teach value of 512.
// Finding it in both the set and the control shows that a file read also refreshes the panels.
TEST_F(TransferFile, AFileReadShowsTheSetWithoutTouchingTheSensor) {
  wire::ParameterState saved;
  wire::SetDefaults(saved);
  saved.A.Set(wire::Field::TeachValue, 345);
  ASSERT_TRUE(WriteParameterFile(saved, wire::Layout::A, File()));
  test::Reprofile(app, wire::HardwareType::Edge);
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(File());
  Press(Ctl::MainGet);
  EXPECT_EQ(app.Params.A.Get(wire::Field::TeachValue), 345);
  EXPECT_EQ(ui.GetInt(Ctl::Para2TeachPx), 345);
  EXPECT_EQ(ui.StatusLine(), "Parameter read from file!");
  EXPECT_TRUE(sensor.FrameLog().empty());
}

// Before a sensor is identified the program knows no layout: a saved file has no sections, and
// reading a file changes no set.
TEST_F(TransferFile, WithoutAnIdentifiedSensorTheFileHasNoSectionsAndReadingChangesNothing) {
  // The rest of the test holds only while no hardware type is known, so a fixture that began
  // identified has to stop it here.
  ASSERT_EQ(app.Profile.type, wire::HardwareType::None);
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(File());
  Press(Ctl::MainSend);
  std::ifstream in(File(), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text.find('['), std::string::npos) << text;

  wire::ParameterState other;
  wire::SetDefaults(other);
  // The second file does have layout A sections with 345 in them, so an unchanged set can only
  // mean that the reader took nothing. The status line still reports a successful read.
  for (wire::ParameterSet* set : {&other.A, &other.C}) set->Set(wire::Field::TeachValue, 345);
  ASSERT_TRUE(WriteParameterFile(other, wire::Layout::A, File()));
  ui.AnswerNextFileSelect(File());
  Press(Ctl::MainGet);
  EXPECT_EQ(ui.StatusLine(), "Parameter read from file!");
  EXPECT_NE(app.Params.A.Get(wire::Field::TeachValue), 345);
  EXPECT_NE(app.Params.C.Get(wire::Field::TeachValue), 345);
}

TEST_F(TransferFile, ALayoutAFileReadOnALayoutBSensorChangesNothing) {
  wire::ParameterState saved;
  wire::SetDefaults(saved);
  saved.A.Set(wire::Field::Power, 123);
  ASSERT_TRUE(WriteParameterFile(saved, wire::Layout::A, File()));
  AsIfIdentified(wire::Layout::B);
  // This copy is taken after the sensor is identified, so changes made by identification are not
  // blamed on the file. Power 123 exists only in the file and would show up in whichever set
  // wrongly took it.
  const wire::ParameterState before = app.Params;
  Target(TransferTarget::File);
  ui.AnswerNextFileSelect(File());
  Press(Ctl::MainGet);
  EXPECT_EQ(app.Params.A, before.A);
  EXPECT_EQ(app.Params.C, before.C);
  EXPECT_EQ(app.Params.B.Get(wire::Field::Power), before.B.Get(wire::Field::Power));
}

}  // namespace
}  // namespace kvor::params
