// What may start while a long operation runs: the one table, and the clicks it refuses.
#include "app/activity.h"

#include <gtest/gtest.h>

#include "calib/calib_rig.h"

namespace kvor::program {
namespace {

using app::Action;
using app::Activity;
using gui::Ctl;

// Both lists are written out by hand, so a new enumerator must be added here as well, or the sweep
// below passes without looking at it. Six activities against twelve actions give 72 pairs.
constexpr Activity kActivities[] = {Activity::RunMode,    Activity::VideoMode,
                                    Activity::Recording,  Activity::XFlashTransfer,
                                    Activity::BaudChange, Activity::Search};
constexpr Action kActions[] = {Action::Run,      Action::Video,       Action::Send,
                               Action::Get,      Action::Teach,       Action::Reset,
                               Action::RecStart, Action::XFlashWrite, Action::XFlashRead,
                               Action::Connect,  Action::ChangeBaud,  Action::CalibFile};

TEST(CompetingOperations, TheTableKeepsItsRules) {
  for (const Activity running : kActivities) {
    // A failure names its pair by the two enumerator numbers from these traces, the activity first
    // and then the action.
    SCOPED_TRACE(static_cast<int>(running));
    const bool loop = running == Activity::RunMode || running == Activity::VideoMode ||
                      running == Activity::Recording;
    for (const Action action : kActions) {
      SCOPED_TRACE(static_cast<int>(action));
      const bool allowed = app::MayStartBeside(running, action);
      // Search is tested ahead of the general case because it is no loop either and would
      // otherwise fall under the rule that nothing starts.
      if (running == Activity::Search) {
        // The equality works both ways: Connect has to be allowed, and the other eleven actions
        // have to be refused.
        EXPECT_EQ(allowed, action == Action::Connect) << "only the dialog's own buttons";
      } else if (!loop) {
        EXPECT_FALSE(allowed) << "nothing starts beside a transfer or a rate change";
      }
      if (action == Action::Run || action == Action::Video || action == Action::RecStart) {
        EXPECT_FALSE(allowed) << "one loop at a time";
      }
      if (loop && (action == Action::Send || action == Action::Get || action == Action::Reset ||
                   action == Action::Connect || action == Action::ChangeBaud)) {
        EXPECT_TRUE(allowed) << "the loops make room for these, or end first";
      }
    }
  }
  // The sweep leaves Teach open beside a loop because the answer depends on which loop runs, so
  // these cases are pinned one by one.
  EXPECT_TRUE(app::MayStartBeside(Activity::RunMode, Action::Teach));
  EXPECT_FALSE(app::MayStartBeside(Activity::VideoMode, Action::Teach));
  EXPECT_FALSE(app::MayStartBeside(Activity::Recording, Action::Teach));
  EXPECT_FALSE(app::MayStartBeside(Activity::Recording, Action::XFlashWrite));
  EXPECT_FALSE(app::MayStartBeside(Activity::Recording, Action::XFlashRead));
}

TEST(CompetingOperations, AnXFlashWriteDuringARecordingIsRefusedAndTheTableStays) {
  calib::test::CalibRig rig(calib::test::Sensor318());
  ASSERT_TRUE(rig.Connect(test::FrameLog::Clear));
  rig.ServiceMode();
  rig.LoadTestTable();
  rig.Tick(true, true);
  // Taken after the table is loaded and the setup is done, so the comparison at the end sees only
  // what the refused click might have changed.
  const auto flashBefore = rig.sensor.Flash();
  rig.ui.Choose(Ctl::RecRs232Mode, 0);
  rig.ui.Enter(Ctl::RecInterval, 0.1);
  rig.ui.Enter(Ctl::RecSamples, 20);
  // Has to be queued before the click on RecStart, which returns only when the recording is over.
  // Twenty samples at 0.1 make about 2.0, so a click at 0.55 lands in the middle.
  rig.pump.At(rig.pump.Timer() + 0.55, [&rig] { rig.ui.Click(Ctl::CalibWrite); });
  rig.ui.Click(Ctl::RecStart);
  EXPECT_TRUE(rig.StatusShown("Not possible while the data-recorder is running!"));
  EXPECT_TRUE(rig.Frames(0xB4).empty()) << "no page erased";
  EXPECT_TRUE(rig.Frames(0xB6).empty());
  EXPECT_EQ(rig.sensor.Flash(), flashBefore);
  // The refusal must not disturb the recording either, which still runs to its normal end.
  EXPECT_EQ(rig.ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
}

TEST(CompetingOperations, ARecordingCannotStartInsideRunModeAndRunModeGoesOn) {
  calib::test::CalibRig rig(calib::test::Sensor317());
  ASSERT_TRUE(rig.Connect(test::FrameLog::Clear));
  rig.ui.Choose(Ctl::RecRs232Mode, 0);
  rig.pump.At(rig.pump.Timer() + 0.3, [&rig] { rig.ui.Click(Ctl::RecStart); });
  // The click on MainRun stays inside the loop until this Stop arrives, so both clicks are queued
  // first: the recorder at 0.3, the Stop at 0.8.
  rig.pump.At(rig.pump.Timer() + 0.8, [&rig] { rig.ui.Click(Ctl::MainStop); });
  rig.ui.Click(Ctl::MainRun);
  EXPECT_TRUE(rig.StatusShown("Not possible while run mode is active!"));
  EXPECT_TRUE(rig.Frames(wire::cmd::kRecorder).empty());
  // Had the refused click ended run mode at 0.3, the loop would have had only three eighths of its
  // time to send measuring frames.
  EXPECT_GT(rig.Frames(wire::cmd::kMeasure).size(), 15u) << "run mode went on to the Stop";
  EXPECT_FALSE(std::filesystem::exists(rig.app.Files.RecordPath));
}

}  // namespace
}  // namespace kvor::program
