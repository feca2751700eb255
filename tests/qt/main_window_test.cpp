// The main window through the Ui seam (offscreen).
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qt/qt_app.h"

namespace kvor::gui {
namespace {

TEST(MainWindow, StatusLineAndComPortAreWidgetsOfTheRightKind) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  ASSERT_NE(qobject_cast<QLineEdit*>(ui.WidgetOf(Ctl::MainStatusLine)), nullptr);
  ASSERT_NE(qobject_cast<QSpinBox*>(ui.WidgetOf(Ctl::MainComPort)), nullptr);

  ui[Ctl::MainStatusLine].SetText("Echo Check - Line Ok!");
  EXPECT_EQ(qobject_cast<QLineEdit*>(ui.WidgetOf(Ctl::MainStatusLine))->text(),
            "Echo Check - Line Ok!");
  ui[Ctl::MainComPort].SetInt(7);
  EXPECT_EQ(ui[Ctl::MainComPort].GetInt(), 7);
  EXPECT_EQ(ui[Ctl::MainComPort].GetText(), "7");
}

TEST(MainWindow, ControlsTheWindowLacksAreIgnored) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  ui[Ctl::ConnectStatus].SetText("x");
  EXPECT_EQ(ui[Ctl::ConnectStatus].GetText(), "");
  EXPECT_FALSE(ui[Ctl::ConnectStatus].IsVisible());
}

TEST(MainWindow, BoundsAreInMainWindowCoordinates) {
  test::QtApp();
  MainWindow window;
  window.show();
  QtUi ui(window.Panels());
  const Rect r = ui.Bounds(Ctl::MainStatusLine);
  QWidget* w = ui.WidgetOf(Ctl::MainStatusLine);
  EXPECT_EQ(QPoint(r.left, r.top), w->mapTo(&window, QPoint(0, 0)));
  EXPECT_EQ(r.width, w->width());
  ui.Move(Ctl::MainStatusLine, r.left + 5, r.top + 3);
  EXPECT_EQ(ui.Bounds(Ctl::MainStatusLine).left, r.left + 5);
  EXPECT_EQ(ui.Bounds(Ctl::MainStatusLine).top, r.top + 3);
}

TEST(MainWindow, ClosingTheWindowReachesThePanelCallback) {
  test::QtApp();
  MainWindow window;
  window.show();
  std::vector<Event> events;
  window.onPanelEvent = [&](Event e) { events.push_back(e); };
  window.close();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), Event::Close);
}

}  // namespace
}  // namespace kvor::gui
