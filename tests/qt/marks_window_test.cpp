// The edit marks and "Compare with file ..." in the real window, against kvor-mz-sim on a
// pseudo-terminal: an average chosen on its list is framed, compared with the sensor's own file
// it is named with both values, and a Send into RAM takes the frame away.
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "params/parameter_file.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"

namespace kvor {
namespace {

using gui::Ctl;

TEST(MarksInTheWindow, AnEditIsFramedComparedAndClearedBySend) {
  test::WindowRig rig("marks_window");
  test::SimProcess sim(rig.dir, 5, {"--still"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  rig.window.show();
  gui::InitRingItems(rig.ui);
  program::LoadDefaults(rig.app);
  rig.app.Link.ComPort = 5;
  ASSERT_EQ(com232::OpenSerialPort(rig.app, 5, 1), 0);
  ASSERT_TRUE(program::ConnectSensor(rig.app, 5).accepted) << rig.ui.GetText(Ctl::MainStatusLine);
  const std::filesystem::path file = rig.app.Files.DocumentsDir / "K-VOR-PARA.ini";
  ASSERT_TRUE(params::WriteParameterFile(rig.app.Params, rig.app.Profile.fileLayout, file));
  ASSERT_FALSE(rig.ui.IsMarked(Ctl::Para1Average));

  // Average 2 -> 4: one step down its list, from the keyboard.
  auto* average = qobject_cast<QComboBox*>(rig.ui.WidgetOf(Ctl::Para1Average));
  ASSERT_NE(average, nullptr);
  average->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(average, Qt::Key_Down);
  QCoreApplication::processEvents();
  ASSERT_EQ(rig.ui.GetInt(Ctl::Para1Average), 4);
  EXPECT_TRUE(rig.ui.IsMarked(Ctl::Para1Average));

  test::ClickAndSettle(rig.ui.WidgetOf(Ctl::MainTabPara2));
  test::WhenShown<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
  std::string said;
  test::WhenShown<QMessageBox>([&said](QMessageBox* m) {
    said = m->text().toStdString();
    m->accept();
  });
  test::LeftClick(rig.ui.WidgetOf(Ctl::Para2Compare));
  for (int i = 0; i < 200 && said.empty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(said, "Average: 4 on the panels, 2 in the file");
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine), "1 value(s) differ from K-VOR-PARA.ini");

  test::LeftClick(rig.ui.WidgetOf(Ctl::MainSend));
  for (int i = 0; i < 20000 && rig.ui.GetText(Ctl::MainStatusLine).rfind("Transmission", 0) != 0;
       ++i) {
    rig.pump.ProcessSystemEvents();
  }
  EXPECT_EQ(rig.ui.GetText(Ctl::MainStatusLine), "Transmission successful - Line Ok! (RAM)");
  EXPECT_FALSE(rig.ui.IsMarked(Ctl::Para1Average));
  rig.ports.Close(5);
}

}  // namespace
}  // namespace kvor
