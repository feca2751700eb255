// The port picker in the real window against kvor-mz-sim on a pseudo-terminal: the simulator's
// ports/COMn link is listed, a click on its row takes the number, Try to connect reaches the
// sensor, and a simulator started while the dialog shows appears in the list by itself.
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "gui/ring_items.h"
#include "program/lifecycle.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"

namespace kvor {
namespace {

using gui::Ctl;
using gui::Event;

// The row whose label starts with "COMn ", or -1.
int RowOf(QListWidget* list, int number) {
  const QString prefix = QStringLiteral("COM%1 ").arg(number);
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->text().startsWith(prefix)) return row;
  }
  return -1;
}

TEST(PortPickerWindow, AClickOnTheSimulatorsRowAndTryToConnectReachTheSensor) {
  test::WindowRig rig("picker_window");
  test::SimProcess sim(rig.dir, 5, {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  gui::InitRingItems(rig.ui);
  program::LoadDefaults(rig.app);
  rig.window.show();

  rig.ui.SetInt(Ctl::MainConnect, 1);
  program::Dispatch(rig.app, Ctl::MainConnect, Event::Commit);
  auto* list = qobject_cast<QListWidget*>(rig.ui.WidgetOf(Ctl::ConnectPortList));
  ASSERT_NE(list, nullptr);
  const int row = RowOf(list, 5);
  ASSERT_GE(row, 0) << "not listed";
  const std::string link = (rig.dir / "ports" / "COM5").string();
  const QString label = list->item(row)->text();
  EXPECT_TRUE(label.startsWith(QString::fromStdString("COM5  " + link + " -> /dev/pts/")))
      << label.toStdString();
  EXPECT_TRUE(label.endsWith(QStringLiteral("  - pseudo-terminal"))) << label.toStdString();

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectComPort), 5);
  EXPECT_EQ(rig.ui.GetText(Ctl::ConnectDevice), link);

  test::LeftClick(rig.ui.WidgetOf(Ctl::ConnectTryToConnect));
  for (int turn = 0; turn < 2000 && rig.ui.IsDimmed(Ctl::ConnectAccept); ++turn) {
    rig.pump.ProcessSystemEvents();
  }
  EXPECT_TRUE(rig.ports.IsOpen(5));
  EXPECT_FALSE(rig.ui.IsDimmed(Ctl::ConnectAccept)) << rig.ui.GetText(Ctl::MainStatusLine);
  EXPECT_NE(sim.Output().find("00 55 00"), std::string::npos) << "frames reached the simulator";

  // An adapter plugged in while the dialog shows: the list looks again on its own.
  test::SimProcess another(rig.dir, 6);
  ASSERT_TRUE(another.Ready()) << another.Output();
  for (int turn = 0; turn < 2000 && RowOf(list, 6) < 0; ++turn) rig.pump.ProcessSystemEvents();
  EXPECT_GE(RowOf(list, 6), 0);
  EXPECT_EQ(rig.ui.GetInt(Ctl::ConnectPortList), 5) << "the pick stays";
  rig.ports.Close(5);
}

}  // namespace
}  // namespace kvor
