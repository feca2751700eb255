// The window draws in the line's shadow: while a request is on the line, never between a reply
// and the next request, and as usual when no request follows.
#include <QAccessible>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

#include "app/readout.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"

namespace kvor::gui {
namespace {

// How long the window holds a redraw back after a reply when no request follows, with room to
// spare: below this, a held redraw must not have happened.
constexpr int kSurelyHeldMs = 30;
// The window redraws at most this often.
constexpr int kScreenIntervalMs = 16;

class LineShadowTest : public ::testing::Test {
 protected:
  LineShadowTest() {
    window.show();
    Settle();  // the graphs' first drawing
    // A screen's interval passes after it: the window redraws no sooner than that.
    PassScreenIntervals(2);
    ui.PlotOf(Graph::RollGraph)->installEventFilter(&paints);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The events of `intervals` screen intervals (the redraws they hold).
  static void PassScreenIntervals(int intervals) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < intervals * kScreenIntervalMs) QCoreApplication::processEvents();
  }
  // After a reply taken `sinceReply` ago, `counter` sees no paint until the next request is
  // written (when it surely could have come), and then one at least.
  void HeldUntilTheRequest(const QElapsedTimer& sinceReply, const test::PaintCount& counter) {
    Settle();
    if (sinceReply.elapsed() < kSurelyHeldMs) {
      EXPECT_EQ(counter.count, 0) << "painted between a reply and the next request";
    }
    ui.RequestWritten();
    UntilPainted(counter);
  }
  // A redraw let through may still wait for the graphs' tick: the events are processed until
  // `counter` has seen a paint (a busy machine may take its time), then a little longer, so that
  // a second paint would be seen too.
  static void UntilPainted(const test::PaintCount& counter) {
    QElapsedTimer clock;
    clock.start();
    while (counter.count == 0 && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    Settle();
  }
  void ShowFrame() { ui.PlotStripChart(Graph::RollGraph, history, 6, 101, colors); }

  QApplication& qt = test::QtApp();
  MainWindow window;
  QtUi ui{window.Panels()};
  test::PaintCount paints;
  std::vector<double> history = std::vector<double>(600, 1.0);
  std::vector<Rgb> colors = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
};

TEST_F(LineShadowTest, AFrameHandedOverAfterAReplyIsDrawnOnceTheNextRequestIsWritten) {
  QElapsedTimer sinceReply;
  ui.ReplyTaken();
  sinceReply.start();
  ShowFrame();
  HeldUntilTheRequest(sinceReply, paints);
  EXPECT_EQ(paints.count, 1);
}

TEST_F(LineShadowTest, WhileARequestIsOutstandingAFrameIsDrawnAtOnce) {
  ui.ReplyTaken();
  ui.RequestWritten();
  ShowFrame();
  UntilPainted(paints);
  EXPECT_EQ(paints.count, 1);
}

TEST_F(LineShadowTest, WhenNoRequestFollowsTheReplyTheFrameIsStillDrawn) {
  ui.ReplyTaken();
  ShowFrame();
  QElapsedTimer clock;
  clock.start();
  while (paints.count == 0 && clock.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 1);
}

// The numeric displays and lamps keep the window's pace too. The program reads the frame just
// shown at once, and so does a picture of the window; an accessibility client reads it at once
// while one is attached, else a display's widget takes it at the latest when it is painted.
TEST_F(LineShadowTest, ADisplayReadsTheLastFrameAtOnceAndIsPaintedInTheShadow) {
  auto* mm = qobject_cast<QDoubleSpinBox*>(ui.WidgetOf(Ctl::MainMeasuredMm));
  auto* edge = qobject_cast<QSpinBox*>(ui.WidgetOf(Ctl::MainLeftEdge));
  ASSERT_NE(mm, nullptr);
  ASSERT_NE(edge, nullptr);
  test::PaintCount displayPaints;
  for (QWidget* w :
       {static_cast<QWidget*>(mm), static_cast<QWidget*>(edge), ui.WidgetOf(Ctl::MainOut0)}) {
    w->installEventFilter(&displayPaints);
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(&displayPaints);
  }
  const auto a11yValue = [&] {
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(edge);
    return a11y != nullptr && a11y->valueInterface() != nullptr
               ? a11y->valueInterface()->currentValue().toInt()
               : -1;
  };
  int left = 776;
  for (const bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "an accessibility client attached" : "none attached");
    ui.accessibilityAttached = [attached] { return attached; };
    const QImage before = mm->grab().toImage();
    ++left;
    QElapsedTimer sinceReply;
    ui.ReplyTaken();
    sinceReply.start();
    // A frame as run mode hands it over, in the one call that shows it.
    Readout frame;
    frame.displays.emplace();
    frame.displays->measuredMm = 12.345 + left;
    frame.displays->leftEdge = left;
    frame.displays->rightEdge = 800 + left;  // a display that is neither pictured nor recoloured
    frame.displays->linePixels = 1024;
    frame.displays->out0 = attached;
    frame.measuredColor = attached ? kRed : kDarkGreen;
    ui.ShowReadout(frame);
    EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainMeasuredMm), 12.345 + left);
    EXPECT_EQ(ui.GetInt(Ctl::MainLeftEdge), left);
    EXPECT_EQ(ui.GetInt(Ctl::MainOut0), attached ? 1 : 0);
    EXPECT_EQ(mm->palette().color(QPalette::Text), attached ? QColor(255, 0, 0) : QColor(0, 128, 0))
        << "the colour the frame decided is the display's at once";
    if (attached) {
      EXPECT_EQ(edge->value(), left);
      EXPECT_EQ(edge->text(), QString::number(left));
      EXPECT_EQ(a11yValue(), left);
    }
    EXPECT_NE(mm->grab().toImage(), before) << "a picture of the window shows the new value";
    edge->grab();
    EXPECT_EQ(edge->text(), QString::number(left)) << "a display pictured holds what it shows";
    displayPaints.count = 0;  // the pictures were painted for themselves

    HeldUntilTheRequest(sinceReply, displayPaints);
    EXPECT_GT(displayPaints.count, 0);
    EXPECT_EQ(mm->text(), QString::number(12.345 + left, 'f', mm->decimals()));
    auto* right = qobject_cast<QSpinBox*>(ui.WidgetOf(Ctl::MainRightEdge));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->text(), QString::number(800 + left)) << "on the screen with the frame";
    EXPECT_EQ(a11yValue(), left);
    PassScreenIntervals(2);  // a screen's interval before the next frame's redraw may start
  }
}

// A hidden display (the analog ones of a layout without them) is read at once as well, and comes
// on the screen with the last frame's value, whether it took it at a tick or only when shown.
TEST_F(LineShadowTest, AHiddenDisplayComesOnTheScreenWithTheLastFrame) {
  ui.accessibilityAttached = [] { return false; };
  auto* analog = qobject_cast<QDoubleSpinBox*>(ui.WidgetOf(Ctl::MainAnalog1));
  ASSERT_NE(analog, nullptr);
  ui.SetVisible(Ctl::MainAnalog1, false);
  for (const double value : {3.5, 4.25}) {
    Readout frame;
    frame.displays.emplace();
    frame.displays->analogDecimals = 2;
    frame.displays->analog1 = value;
    frame.displays->linePixels = 1024;
    ui.ShowReadout(frame);
    EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainAnalog1), value);
    ui.RequestWritten();
    PassScreenIntervals(3);  // the ticks that hand values over
  }
  ui.SetVisible(Ctl::MainAnalog1, true);
  EXPECT_EQ(analog->text(), QString::number(4.25, 'f', 2)) << "as it is shown";
  EXPECT_EQ(ui.GetText(Ctl::MainAnalog1), analog->text().toStdString());
}

}  // namespace
}  // namespace kvor::gui
