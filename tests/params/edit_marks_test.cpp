// The marks on parameter controls whose value the sensor does not hold yet: set by an edit,
// cleared by the Get or Send that covers the control, or by changing the value back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/ring_items.h"
#include "params/panel_binding.h"
#include "params/parameter_file.h"
#include "params/transfer.h"
#include "support/rig.h"

namespace kvor::params {
namespace {

using app::TransferTarget;
using gui::Ctl;

// Average lies in para0, the trigger threshold in para1 (layout A).
constexpr Ctl kInPara0 = Ctl::Para1Average;
constexpr Ctl kInPara1 = Ctl::Para2TriggerThreshold;

class EditMarks : public test::LinkFixture {
 protected:
  EditMarks() : LinkFixture(test::LayoutA()) {}
  void SetUp() override {
    gui::InitRingItems(ui);
    ASSERT_TRUE(Connect(test::FrameLog::Clear));
    ASSERT_EQ(ui.GetInt(kInPara0), 2) << "the sensor's factory set";
  }
  // Average to 8 (or 16 from 8) and trigger threshold +10, as an operator would change them.
  void Edit() {
    ui.Choose(kInPara0, ui.GetInt(kInPara0) == 8 ? 16 : 8);
    ui.Enter(kInPara1, ui.GetInt(kInPara1) + 10);
  }
  std::vector<Ctl> Marked() const {
    std::vector<Ctl> marked;
    for (const auto& info : gui::kControls) {
      if (ui.IsMarked(info.ctl)) marked.push_back(info.ctl);
    }
    return marked;
  }
  std::filesystem::path File() const { return app.Files.ProgramDir / "K-VOR-PARA.ini"; }
};

TEST_F(EditMarks, AnEditIsMarkedAndAChangeBackClearsIt) {
  EXPECT_TRUE(Marked().empty()) << "the panels show what the sensor holds";
  ui.Choose(kInPara0, 8);
  EXPECT_EQ(Marked(), std::vector<Ctl>{kInPara0});
  const int threshold = ui.GetInt(kInPara1);
  ui.Enter(kInPara1, threshold + 10);
  EXPECT_EQ(Marked(), (std::vector<Ctl>{kInPara0, kInPara1}));
  ui.Choose(kInPara0, 2);
  ui.Enter(kInPara1, threshold);
  EXPECT_TRUE(Marked().empty()) << "back to the sensor's values";
  EXPECT_TRUE(sensor.FrameLog().empty()) << "marking asks nothing of the sensor";
}

// Every layout, its millimetre fields included: what a Get shows reads back as the sensor's own
// values (no mark from rounding), and a thousandth of a millimetre is a change.
TEST(EditMarksLayouts, AGetLeavesNoMarkAndAThousandthIsAChange) {
  for (const sim::Identity& id : {test::LayoutA(), test::LayoutB(), test::LayoutC()}) {
    SCOPED_TRACE(id.subVersion);
    test::Rig rig(id);
    gui::InitRingItems(rig.ui);
    ASSERT_TRUE(rig.Connect());
    for (const auto& info : gui::kControls) EXPECT_FALSE(rig.ui.IsMarked(info.ctl)) << info.name;
    const bool micrometres = rig.app.Profile.layout == wire::Layout::B;
    const Ctl field = micrometres ? Ctl::Para2TeachMm : Ctl::MainEvalEnd;
    const double was = rig.ui.GetReal(field);
    rig.ui.Enter(field, was - (micrometres ? 0.001 : 1.0));
    EXPECT_TRUE(rig.ui.IsMarked(field));
    rig.ui.Enter(field, was);
    EXPECT_FALSE(rig.ui.IsMarked(field));
  }
}

// Send into RAM or EEPROM: the sensor holds the edits and the status names where they went. To a
// file: the sensor still does not hold them, and the status names the file.
TEST_F(EditMarks, SendClearsTheMarksOfWhatReachedTheSensorAndNamesTheTarget) {
  struct Case {
    TransferTarget target;
    std::string status;
    bool cleared;
  };
  for (const Case& c :
       {Case{TransferTarget::Ram, "Transmission successful - Line Ok! (RAM)", true},
        Case{TransferTarget::Eeprom, "Transmission successful - Line Ok! (EEPROM)", true},
        Case{TransferTarget::File, "Parameter saved to file! (K-VOR-PARA.ini)", false}}) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove(File());
    SetTransferTarget(app, TransferTarget::Ram);
    ui.Click(Ctl::MainGet);  // the sensor's RAM on the panels again
    ASSERT_TRUE(Marked().empty());
    Edit();
    SetTransferTarget(app, c.target);
    ui.AnswerNextFileSelect(File());
    ui.Click(Ctl::MainSend);
    EXPECT_EQ(ui.StatusLine(), c.status);
    EXPECT_EQ(Marked().empty(), c.cleared);
    if (!c.cleared) {
      EXPECT_EQ(Marked(), (std::vector<Ctl>{kInPara0, kInPara1}));
      EXPECT_TRUE(std::filesystem::exists(File()));
    }
  }
}

// A send whose para1 is not acknowledged: para0's controls are cleared, para1's stay marked.
TEST_F(EditMarks, ASendThatStopsHalfWayClearsOnlyWhatWasAcknowledged) {
  Edit();
  sensor.AddFault({.replyNumber = 2, .kind = sim::FaultKind::Drop});
  ui.Click(Ctl::MainSend);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
  EXPECT_EQ(Marked(), std::vector<Ctl>{kInPara1});
}

// Get from the sensor shows what it holds: no marks. Get from a file shows the file's values,
// marked where they differ from what the sensor holds.
TEST_F(EditMarks, GetFromTheSensorClearsAndGetFromAFileMarksWhatDiffers) {
  ui.Choose(kInPara0, 8);
  ReadParameterPanels(app);
  ASSERT_TRUE(WriteParameterFile(app.Params, app.Profile.fileLayout, File()));  // average 8
  ui.Choose(kInPara0, 16);
  ui.Click(Ctl::MainGet);
  EXPECT_EQ(ui.GetInt(kInPara0), 2);
  EXPECT_TRUE(Marked().empty());

  SetTransferTarget(app, TransferTarget::File);
  ui.AnswerNextFileSelect(File());
  ui.Click(Ctl::MainGet);
  EXPECT_EQ(ui.GetInt(kInPara0), 8);
  EXPECT_EQ(Marked(), std::vector<Ctl>{kInPara0});
}

}  // namespace
}  // namespace kvor::params
