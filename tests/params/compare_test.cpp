// "Compare with file ...": the panels against a parameter file, by parameter name and in the
// panels' units, with nothing sent and nothing changed.
#include "params/compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/ring_items.h"
#include "params/parameter_file.h"
#include "support/rig.h"

namespace kvor::params {
namespace {

using gui::Ctl;

class Compare : public test::LinkFixture {
 protected:
  Compare() : LinkFixture(test::LayoutB()) {}  // micrometres, shown in millimetres
  void SetUp() override {
    gui::InitRingItems(ui);
    ASSERT_TRUE(Connect(test::FrameLog::Clear));
    ASSERT_TRUE(WriteParameterFile(app.Params, app.Profile.fileLayout, File()));
    before = app.Params;
  }
  std::filesystem::path File() const { return app.Files.ProgramDir / "sensor.ini"; }
  // Compares with `file`; the message shown, if any.
  std::string CompareWith(const std::filesystem::path& file) {
    const std::size_t popups = ui.Popups().size();
    ui.AnswerNextFileSelect(file);
    ui.Click(Ctl::Para2Compare);
    EXPECT_TRUE(sensor.FrameLog().empty()) << "nothing sent";
    EXPECT_EQ(app.Params, before) << "the program's set unchanged";
    const auto& shown = ui.Popups();
    return shown.size() > popups + 1 && shown.back().kind == "message" ? shown.back().text : "";
  }
  wire::ParameterState before;
};

TEST_F(Compare, TheSameFileSaysSo) {
  EXPECT_EQ(CompareWith(File()), "");
  EXPECT_EQ(ui.StatusLine(), "Same as sensor.ini: nothing would change");
}

TEST_F(Compare, EachDifferenceIsNamedInThePanelsUnits) {
  const double teach = ui.GetReal(Ctl::Para2TeachMm);
  ui.Choose(Ctl::Para1Average, 8);
  ui.Enter(Ctl::Para2TeachMm, teach + 1.5);
  const std::string average = std::to_string(before.B.Get(wire::Field::Average));
  char mm[2][32];
  std::snprintf(mm[0], sizeof mm[0], "%.3f", teach + 1.5);
  std::snprintf(mm[1], sizeof mm[1], "%.3f", teach);
  EXPECT_EQ(CompareWith(File()), "Average: 8 on the panels, " + average +
                                     " in the file\num-Teach: " + mm[0] + " on the panels, " +
                                     mm[1] + " in the file");
  EXPECT_EQ(ui.StatusLine(), "2 value(s) differ from sensor.ini");
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), 8) << "the panels keep the edits";
}

TEST_F(Compare, AFileOfAnotherLayoutOrNoneIsRefusedWithTheReason) {
  const std::filesystem::path older = app.Files.ProgramDir / "older.ini";
  ASSERT_TRUE(WriteParameterFile(app.Params, wire::Layout::A, older));
  const std::string why =
      "older.ini is for an edge or angled sensor below sub-version 318 ([PARA0] and [PARA1]); "
      "this sensor takes [PARA0-M] and [PARA1-M]";
  EXPECT_EQ(CompareWith(older), why);
  EXPECT_EQ(ui.StatusLine(), ("Compare refused: " + why).substr(0, app::kStatusTextMax));

  EXPECT_EQ(CompareWith(app.Files.ProgramDir / "gone.ini"), "gone.ini: no such file");
}

}  // namespace
}  // namespace kvor::params
