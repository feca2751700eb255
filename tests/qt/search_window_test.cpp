// SEARCH in the real window against kvor-mz-sim on pseudo-terminals: the program starts on COM1
// where nothing answers and opens the dialog; the search finds the simulator started at 115200
// while the settings say 19200, among three ports that stay silent, and a click on it, TRY TO
// CONNECT and ACCEPT make it the program's port. A picture of the dialog with what was found is
// kept in build/screenshots/search-found.png.
//
// The search tries every port the layer lists; the layer here lists the test's own simulators
// only, so that no test writes to the machine's own serial ports (a console on /dev/ttyS0).
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/ring_items.h"
#include "program/app_settings.h"
#include "program/lifecycle.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"

namespace kvor {
namespace {

using gui::Ctl;

// The QSerialPort adapter, listing only the ports/COMn links of its folder.
class LinkedPortsOnly : public com232::QtSerialPorts {
 public:
  using QtSerialPorts::QtSerialPorts;
  std::vector<com232::PortInfo> ListPorts() const override {
    std::vector<com232::PortInfo> listed = QtSerialPorts::ListPorts();
    std::erase_if(listed, [](const com232::PortInfo& p) { return p.linkNumber == 0; });
    return listed;
  }
};

struct SearchWindow : test::FusionStyle, test::BasicWindowRig<LinkedPortsOnly> {
  SearchWindow() : BasicWindowRig("search_window") {}

  // Runs the event loop until `done` holds (the clicks' commits come from it); false when it
  // still does not after `turns` turns.
  bool Until(const std::function<bool()>& done, int turns = 20000) {
    for (int turn = 0; turn < turns && !done(); ++turn) pump.ProcessSystemEvents();
    return done();
  }
  std::string Status() const { return ui.GetText(Ctl::ConnectStatus); }
};

TEST(SearchInTheWindow, FindsTheSimulatorAt115200WhileTheSettingsSay19200AndTakesIt) {
  SearchWindow rig;
  test::SimProcess quiet1(rig.dir, 1, {"--silent"});
  test::SimProcess quiet2(rig.dir, 2, {"--silent"});
  test::SimProcess quiet3(rig.dir, 3, {"--silent"});
  test::SimProcess fast(rig.dir, 4, {"--baud", "115200", "--log"});
  for (const test::SimProcess* sim : {&quiet1, &quiet2, &quiet3, &fast}) {
    ASSERT_TRUE(sim->Ready()) << sim->Output();
  }
  program::Startup(rig.app);
  rig.window.show();
  ASSERT_TRUE(rig.ui.IsPanelVisible(gui::Panel::Connect)) << "COM1 did not answer";
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectBaudRate), 1) << "19200, as the settings say";

  test::LeftClick(rig.ui.WidgetOf(Ctl::ConnectSearch));
  ASSERT_TRUE(rig.Until([&] { return rig.Status().starts_with("Search done"); })) << rig.Status();
  EXPECT_EQ(rig.Status(), "Search done: 1 sensor found");
  auto* found = qobject_cast<QListWidget*>(rig.ui.WidgetOf(Ctl::ConnectFoundList));
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->count(), 1);
  const std::string row = found->item(0)->text().toStdString();
  EXPECT_EQ(row.rfind("COM4 at 115200 baud: K-VOR-MZ\n" + (rig.dir / "ports" / "COM4").string(), 0),
            0u)
      << row;

  const auto shots = test::BinDir() / "screenshots";
  std::filesystem::create_directories(shots);
  QCoreApplication::processEvents();
  EXPECT_TRUE(
      rig.window.grab().save(QString::fromStdString((shots / "search-found.png").string())));

  QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                    found->visualItemRect(found->item(0)).center());
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectComPort), 4);
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectBaudRate), 4);
  test::LeftClick(rig.ui.WidgetOf(Ctl::ConnectTryToConnect));
  ASSERT_TRUE(rig.Until([&] { return !rig.ui.IsDimmed(Ctl::ConnectAccept); })) << rig.Status();
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine), "K-VOR-MZ-37 Firmware V3.18 SIM");
  test::LeftClick(rig.ui.WidgetOf(Ctl::ConnectAccept));
  ASSERT_TRUE(rig.Until([&] { return !rig.ui.IsPanelVisible(gui::Panel::Connect); }));
  const std::string settings = test::ReadAll(rig.app.Files.SettingsPath);
  EXPECT_NE(settings.find("COM Port = 4\r\nBAUDRATE = 4\r\n"), std::string::npos) << settings;
  rig.ports.Close(4);
}

}  // namespace
}  // namespace kvor
