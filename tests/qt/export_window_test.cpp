// The Export button on the real window, against kvor-mz-sim: from the keyboard and the mouse, the
// menu and the file dialog as the operator answers them, and the pictures as files.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "com232/port_setup.h"
#include "gui/ring_items.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using gui::Ctl;
using gui::Graph;

using test::ReadAll;

class ExportWindow : public ::testing::Test, protected test::WindowRig {
 protected:
  ExportWindow() : WindowRig("export_window") {
    window.show();
    window.activateWindow();
  }
  void Connect(int com) {
    sim = std::make_unique<test::SimProcess>(dir, com, std::vector<std::string>{});
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    gui::InitRingItems(ui);
    program::LoadDefaults(app);
    app.Files.DocumentsDir = dir;
    app.Link.ComPort = com;
    ASSERT_EQ(com232::OpenSerialPort(app, com, 1), 0) << ui.GetText(Ctl::MainStatusLine);
    program::ConnectSensor(app, com);
    ASSERT_FALSE(ui.IsDimmed(Ctl::MainRun)) << ui.GetText(Ctl::MainStatusLine);
  }
  // Answers the export menu with `keys` (noting the item it opened on) and the file dialog with
  // `name` in the program's folder, once `open` has opened the menu; returns the status line.
  std::string Export(const std::function<void()>& open, std::vector<Qt::Key> keys,
                     const char* name) {
    openedOn.clear();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this, timer, keys] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      timer->stop();
      timer->deleteLater();
      if (menu->activeAction() != nullptr) openedOn = menu->activeAction()->text().toStdString();
      for (Qt::Key key : keys) QTest::keyClick(menu, key);
    });
    timer->start();
    test::WhenShown<QFileDialog>([name](QFileDialog* d) {
      d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromLatin1(name));
      QMetaObject::invokeMethod(d, "accept");
    });
    const std::string before = ui.GetText(Ctl::MainStatusLine);
    open();
    QElapsedTimer bound;  // against a hang only
    bound.start();
    while (ui.GetText(Ctl::MainStatusLine) == before && bound.elapsed() < 20000) {
      QCoreApplication::processEvents();
    }
    return ui.GetText(Ctl::MainStatusLine);
  }
  // The shortcut is the window's: it comes back to the window after a dialog.
  void CtrlE() {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
  }

  std::unique_ptr<test::SimProcess> sim;
  std::string openedOn;
};

// A picture of the graph as a PNG: the plot's size twice over, with the red measured trace in it.
void ExpectPng(const std::filesystem::path& file, QWidget* graph) {
  const std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 8U);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(file.string())));
  EXPECT_EQ(image.size(), graph->size() * 2);
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 100) << "the red trace";
}

TEST_F(ExportWindow, CtrlEAndEnterSaveTheRollGraphAndTheMenuReachesThePdf) {
  Connect(11);
  PressFor(Ctl::MainRun, 1500);
  EXPECT_TRUE(ui.WidgetOf(Ctl::MainExport)->toolTip().endsWith(QLatin1String("(Ctrl+E) (F9)")));

  EXPECT_EQ(Export([this] { CtrlE(); }, {Qt::Key_Return}, "roll.png"), "Export saved: roll.png");
  EXPECT_EQ(openedOn, "Roll graph as PNG...");
  ExpectPng(dir / "roll.png", ui.WidgetOf(Ctl::MainRollGraph));

  EXPECT_EQ(Export([this] { CtrlE(); }, {Qt::Key_Down, Qt::Key_Return}, "roll.pdf"),
            "Export saved: roll.pdf");
  const std::string pdf = ReadAll(dir / "roll.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  // Escape closes the menu: nothing is asked and nothing written.
  bool closed = false;
  QTimer::singleShot(100, [&closed] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      QTest::keyClick(menu, Qt::Key_Escape);
      closed = true;
    }
  });
  CtrlE();
  for (int i = 0; i < 30; ++i) QTest::qWait(10);
  EXPECT_TRUE(closed);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Export saved: roll.pdf");
}

TEST_F(ExportWindow, AClickAfterVideoModeOffersTheVideoGraph) {
  Connect(12);
  PressFor(Ctl::MainVideo, 1200);
  ASSERT_TRUE(app.Live.VideoLineRead);
  const auto click = [this] { test::LeftClick(ui.WidgetOf(Ctl::MainExport)); };
  EXPECT_EQ(Export(click, {Qt::Key_Return}, "video.png"), "Export saved: video.png");
  EXPECT_EQ(openedOn, "Video graph as PNG...");
  ExpectPng(dir / "video.png", ui.WidgetOf(Ctl::MainVideoGraph));
  // The trigger graph is not on show; its picture is drawn from the line all the same. F9 opens
  // the menu while the operator is in a number field, where Ctrl+E belongs to the field.
  const auto f9 = [this] {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui.WidgetOf(Ctl::MainEvalBegin)->setFocus();
    QTest::keyClick(ui.WidgetOf(Ctl::MainEvalBegin), Qt::Key_F9);
  };
  EXPECT_EQ(Export(f9, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "trigger.png"),
            "Export saved: trigger.png");
  ExpectPng(dir / "trigger.png", ui.WidgetOf(Ctl::MainTriggerGraph));
}

}  // namespace
}  // namespace kvor
