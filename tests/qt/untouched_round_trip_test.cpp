// A sensor's parameters read into the real window and sent back untouched must arrive exactly as
// the sensor holds them, also through a parameter file: nothing an operator did not edit may
// change on the sensor. The real forms, QSerialPort and the Qt event loop, against kvor-mz-sim on
// a pseudo-terminal whose records carry awkward values: evaluation modes and averages that have
// no item of their own, slopes finer than the three decimals shown, micrometres finer than the
// model's decimals, negative micrometre values and words the program does not interpret.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using gui::Ctl;
using Record = std::array<std::uint16_t, 15>;

struct Case {
  const char* name;
  std::vector<std::string> identity;  // kvor-mz-sim options
  Record para0;
  Record para1;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

constexpr std::uint16_t Low(std::int32_t v) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFF);
}
constexpr std::uint16_t High(std::int32_t v) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16);
}

const Case kCases[] = {
    {"LayoutA",
     {"--model", "37", "--sub-version", "317"},
     // Power, mode, polarity, eval mode 3, begin, end, teach, tolerances, average 3 (no item),
     // trigger mode, analog mode, CCD mode, hardware mode, video threshold.
     {999, 0, 0, 3, 7, 1001, 777, 123, 45, 3, 3, 2, 1, 2, 949},
     // Trigger threshold, RS-232 mode and rate, zoom, Para4..Para10, um-Slope 1046 (1.0214...
     // micrometres per pixel), um-Offset -5000.
     {1234, 2, 1, 5, 65535, 32768, 1, 2, 3, 65534, 42, 1046, 0, Low(-5000), High(-5000)}},
    {"LayoutBFinerThanTheModelsDecimals",
     {"--model", "110", "--sub-version", "318"},
     // Power mode 2 (no item on this model), eval mode 4, average 256, um-Teach 110123,
     // tolerances 1234 and 987 micrometres.
     {999, 2, 0, 4, 7, 1001, 256, 2, Low(110123), High(110123), 1234, 0, 987, 0, 10},
     {65535, 0, 1, 7, 3, 1, 3, 65535, 0, 4660, 22136, 1, 2, 3, 4}},
    {"LayoutBNegativeMicrometres",
     {"--model", "37", "--sub-version", "318"},
     {500, 1, 1, 1, 1, 1024, 2, 0, Low(-2000), High(-2000), 5000, 0, Low(-3000), High(-3000), 25},
     {256, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"LayoutCKxFrom316",
     {"--model", "20060", "--info-kind", "4", "--sub-version", "316"},
     // ..., analog mode 1, zoom 6, video threshold 949, integration time 1234 microseconds.
     {999, 2, 0, 3, 7, 1001, 777, 123, 45, 3, 2, 1, 6, 949, 1234},
     // The trigger threshold is neither shown nor read for this layout; um-Slope and um-Offset
     // are not shown either (the calibration panel shows the X-FLASH calibration instead).
     {4321, 0, 1, 65535, 1, 2, 3, 4, 5, 6, 7, 1046, 0, Low(-5000), High(-5000)}},
};

std::string Join(const Record& record) {
  std::string out;
  for (std::uint16_t w : record) out += (out.empty() ? "" : ",") + std::to_string(w);
  return out;
}

// The data words of the frames with this code and argument that the simulator logged after
// `from` bytes of its output.
std::vector<Record> LoggedRecords(const std::string& log, std::size_t from, int code,
                                  int argument) {
  std::vector<Record> records;
  std::istringstream lines(log.substr(from));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream bytes(line);
    std::vector<int> b;
    for (std::string hex; bytes >> hex;) b.push_back(std::stoi(hex, nullptr, 16));
    if (b.size() != 36 || b[0] != 0x00 || b[1] != 0x55) continue;
    if ((b[2] << 8 | b[3]) != code || (b[4] << 8 | b[5]) != argument) continue;
    Record r{};
    for (int i = 0; i < 15; ++i)
      r[i] = static_cast<std::uint16_t>(b[6 + 2 * i] << 8 | b[7 + 2 * i]);
    records.push_back(r);
  }
  return records;
}

// Answers the next file dialog with `path`, as the operator would type it.
void AnswerFileDialogWith(const std::filesystem::path& path) {
  test::WhenShown<QFileDialog>([path](QFileDialog* d) {
    if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) {
      name->setText(QString::fromStdString(path.string()));
    }
    QMetaObject::invokeMethod(d, "accept");
  });
}

class UntouchedRoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  UntouchedRoundTrip() {
    qt_.onEvent = [this](Ctl c, gui::Event e) { program::Dispatch(app_, c, e); };
    app_.Files.ProgramDir = dir_;
  }
  ~UntouchedRoundTrip() override { ports_.Close(app_.Link.ComPort); }

  void Click(Ctl ctl) { test::ClickAndSettle(qt_.WidgetOf(ctl)); }

  test::TempDir temp_{"round_trip"};
  std::filesystem::path dir_ = temp_.path();
  QApplication& application_ = test::QtApp();
  gui::MainWindow window_;
  gui::QtUi qt_{window_.Panels()};
  com232::QtSerialPorts ports_{dir_};
  app::QtEventPump pump_;
  app::App app_{qt_, ports_, pump_};
};

TEST_P(UntouchedRoundTrip, SendAndAFileSaveAndReadLeaveEverySensorWordUnchanged) {
  const Case& c = GetParam();
  std::vector<std::string> args = {"--log", "--para0", Join(c.para0), "--para1", Join(c.para1)};
  args.insert(args.end(), c.identity.begin(), c.identity.end());
  test::SimProcess sim(dir_, 1, args);
  ASSERT_TRUE(sim.Ready()) << sim.Output();

  program::Startup(app_);
  ASSERT_NE(app_.Profile.type, wire::HardwareType::None) << qt_.GetText(Ctl::MainStatusLine);
  ASSERT_FALSE(qt_.IsDimmed(Ctl::MainSend));

  // Send to RAM with nothing edited.
  std::size_t mark = sim.Output().size();
  Click(Ctl::MainSend);
  ASSERT_EQ(qt_.GetText(Ctl::MainStatusLine), "Transmission successful - Line Ok! (RAM)");
  std::string log = sim.Output();
  EXPECT_EQ(LoggedRecords(log, mark, 1, 0), std::vector<Record>{c.para0});
  EXPECT_EQ(LoggedRecords(log, mark, 1, 1), std::vector<Record>{c.para1});

  // Save to a file, read it back, send again: still the sensor's own words.
  const auto file = dir_ / "round-trip.ini";
  Click(Ctl::MainFile);
  ASSERT_EQ(app_.Target, app::TransferTarget::File);
  AnswerFileDialogWith(file);
  Click(Ctl::MainSend);
  ASSERT_TRUE(std::filesystem::exists(file));
  AnswerFileDialogWith(file);
  Click(Ctl::MainGet);
  ASSERT_EQ(qt_.GetText(Ctl::MainStatusLine), "Parameter read from file!");
  Click(Ctl::MainRam);
  ASSERT_EQ(app_.Target, app::TransferTarget::Ram);
  mark = sim.Output().size();
  Click(Ctl::MainSend);
  log = sim.Output();
  EXPECT_EQ(LoggedRecords(log, mark, 1, 0), std::vector<Record>{c.para0});
  EXPECT_EQ(LoggedRecords(log, mark, 1, 1), std::vector<Record>{c.para1});
}

INSTANTIATE_TEST_SUITE_P(AwkwardSets, UntouchedRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace kvor
