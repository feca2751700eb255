// External-trigger recording (RS-232 mode 1) on a line that is not clean: the sensor sends its
// frames on its own, as fast as its trigger input or the line allows, and some arrive damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recorder/recorder.h"
#include "support/rig.h"
#include "support/temp_dir.h"

namespace kvor::recorder {
namespace {

using gui::Ctl;

int RowsIn(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines - 7;  // the header
}

struct TriggerCase {
  const char* name;
  int baudIndex;
  double period;  // seconds between the sensor's frames
  std::vector<sim::Fault> faults;
  int damaged;  // frames among them that cannot be read
};

// Records for `seconds` with the sensor in external-trigger mode; returns the rows written and
// the frames the sensor sent meanwhile.
std::pair<int, int> Record(const TriggerCase& c, double seconds, test::Rig& rig) {
  rig.app.Link.BaudIndex = c.baudIndex;
  EXPECT_TRUE(rig.Connect()) << rig.ui.StatusLine();
  rig.sensor.Ram()[1][1] = 1;  // RS-232 mode 1
  rig.sensor.SetTriggerPeriod(c.period);
  rig.ui.Choose(Ctl::RecRs232Mode, 1);
  const double start = rig.pump.Timer();
  // Reply numbers count from the start of the recording.
  rig.pump.At(start, [&rig, &c] {
    for (const sim::Fault& f : c.faults) rig.sensor.AddFault(f);
  });
  rig.pump.At(start + seconds, [&rig] { rig.ui.Click(Ctl::RecStop); });
  rig.ui.Click(Ctl::RecStart);
  EXPECT_EQ(rig.ui.GetText(Ctl::RecState), "DATA-RECORDER STOPPED!");
  const int sent = static_cast<int>(seconds / c.period);
  return {RowsIn(rig.app.Files.RecordPath), sent};
}

TEST(ExternalTrigger, RowsAreLostOnlyForDamagedFramesAtFastTriggersAndAtTheLinesLimit) {
  using sim::FaultKind;
  const double lineTime115200 = 36 * sim::ByteTime(115200);
  const std::vector<sim::Fault> damage = {
      {3, FaultKind::Prefix, 0, 10},    // stray bytes in front: the frame itself is whole
      {8, FaultKind::Truncate, 0, 20},  // cut short: lost
      {12, FaultKind::Garble},          // no sync word: lost
      {15, FaultKind::Extend, 0, 3},    // stray bytes behind: the frame itself is whole
  };
  const TriggerCase cases[] = {
      {"19200 baud, 4 Hz, clean", 1, 0.25, {}, 0},
      {"19200 baud, 40 Hz, clean", 1, 0.025, {}, 0},
      {"19200 baud, 40 Hz, damaged", 1, 0.025, damage, 2},
      {"115200 baud at the line's limit, clean", 4, lineTime115200, {}, 0},
      {"115200 baud at the line's limit, damaged", 4, lineTime115200, damage, 2},
      {"115200 baud at the line's limit, ten stray bytes on the 3rd of 20",
       4,
       lineTime115200,
       {{3, FaultKind::Prefix, 0, 10}},
       0},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Identity id = test::LayoutA();
    id.baudIndex = c.baudIndex;
    test::Rig rig(id);
    const auto [rows, sent] = Record(c, c.period > 0.1 ? 2.6 : 1.0, rig);
    // The frame on its way when the recording starts is not part of it.
    EXPECT_GE(rows, sent - c.damaged - 1);
    EXPECT_LE(rows, sent - c.damaged);
  }
}

TEST(ExternalTrigger, StopInTheFirstMomentsOfARecordingCounts) {
  test::Rig rig(test::LayoutA());
  ASSERT_TRUE(rig.Connect());
  rig.sensor.Ram()[1][1] = 1;
  rig.sensor.SetTriggerPeriod(0.01);  // the line never falls quiet
  rig.ui.Choose(Ctl::RecRs232Mode, 1);
  const double start = rig.pump.Timer();
  rig.pump.At(start + 0.2, [&rig] { rig.ui.Click(Ctl::RecStop); });
  rig.pump.At(start + 5.0, [&rig] { rig.ui.Click(Ctl::RecStop); });  // should the first be lost
  rig.ui.Click(Ctl::RecStart);
  EXPECT_EQ(rig.ui.GetText(Ctl::RecState), "DATA-RECORDER STOPPED!");
  EXPECT_LT(rig.pump.Timer() - start, 0.3) << "the recording ends at the Stop click";
}

// Send, Get and Reset stay usable while the sensor records on its trigger: each gets its own
// reply, and every frame the sensor sent meanwhile still becomes a row.
TEST(ExternalTrigger, SendGetAndResetDuringARecordingGetTheirRepliesAndNoFrameIsLost) {
  for (const int baudIndex : {1, 4}) {
    SCOPED_TRACE(baudIndex == 1 ? "19200 baud" : "115200 baud");
    sim::Identity id = test::LayoutA();
    id.baudIndex = baudIndex;
    test::Rig rig(id);
    rig.app.Link.BaudIndex = baudIndex;
    ASSERT_TRUE(rig.Connect()) << rig.ui.StatusLine();
    rig.sensor.Ram()[1][1] = 1;
    const double period = 0.04;
    rig.sensor.SetTriggerPeriod(period);
    rig.ui.Choose(Ctl::RecRs232Mode, 1);
    rig.ui.SetVisible(Ctl::MainReset, true);
    std::vector<std::string> said;
    const double start = rig.pump.Timer();
    const auto press = [&rig, &said](double at, Ctl button) {
      rig.pump.At(at, [&rig, &said, button] {
        rig.ui.Click(button);
        said.push_back(rig.ui.StatusLine());
      });
    };
    press(start + 0.5, Ctl::MainSend);
    press(start + 1.0, Ctl::MainGet);
    press(start + 1.5, Ctl::MainReset);
    rig.pump.At(start + 2.0, [&rig] { rig.ui.Click(Ctl::RecStop); });
    rig.ui.Click(Ctl::RecStart);
    EXPECT_EQ(said, (std::vector<std::string>{"Transmission successful - Line Ok! (RAM)",
                                              "Parameter-frame received! - Line Ok!",
                                              "Reset of analog-output Max/Min OK!"}));
    EXPECT_EQ(rig.ui.GetText(Ctl::RecState), "DATA-RECORDER STOPPED!");
    const int sent = static_cast<int>(2.0 / period);
    const int rows = RowsIn(rig.app.Files.RecordPath);
    // The frame on its way when the recording starts is not part of it.
    EXPECT_GE(rows, sent - 1);
    EXPECT_LE(rows, sent);
  }
}

// A recorder frame whose measured value is 170 (0x00AA) and whose left edge is 18 holds the
// header of a recorder frame in its own data. With a slow trigger the line falls quiet after
// every frame: each is still written whole, from its own bytes.
TEST(ExternalTrigger, AFrameHoldingAHeaderOfItsOwnIsWrittenWholeOnAQuietLine) {
  for (const int left : {18, 19}) {
    SCOPED_TRACE("left edge " + std::to_string(left));
    test::Rig rig(test::LayoutA());
    ASSERT_TRUE(rig.Connect());
    rig.sensor.Ram()[1][1] = 1;
    rig.sensor.SetTriggerPeriod(0.25);
    const auto l = static_cast<std::uint16_t>(left);
    rig.sensor.SetRecorderWords({170, l, static_cast<std::uint16_t>(l + 170), 1234, 0, 2, 40});
    rig.ui.Choose(Ctl::RecRs232Mode, 1);
    rig.pump.At(rig.pump.Timer() + 2.6, [&rig] { rig.ui.Click(Ctl::RecStop); });
    rig.ui.Click(Ctl::RecStart);
    const std::string file = test::ReadAll(rig.app.Files.RecordPath);
    const std::string row =
        "170\t" + std::to_string(left) + "\t" + std::to_string(left + 170) + "\t2\t1234\r\n";
    int rows = 0;
    for (std::size_t at = file.find(row); at != std::string::npos; at = file.find(row, at + 1)) {
      ++rows;
    }
    EXPECT_EQ(RowsIn(rig.app.Files.RecordPath), rows) << "no row made of other bytes\n" << file;
    EXPECT_GE(rows, 9) << file;
  }
}

}  // namespace
}  // namespace kvor::recorder
