// QtUi on the real forms (offscreen): what the program sets shows, reads back and raises no event;
// what the operator does becomes the program's events; graph operations render.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "gui/qt/led.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "support/temp_dir.h"

namespace kvor::gui {
namespace {

using test::WhenShown;
using Events = std::vector<std::pair<Ctl, Event>>;

class QtUiTest : public ::testing::Test {
 protected:
  QtUiTest() {
    ui.onEvent = [this](Ctl c, Event e) { events.emplace_back(c, e); };
  }

  // Runs what is queued (deferred commits, replots).
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  Events Taken() {
    Settle();
    return std::exchange(events, {});
  }

  template <class W>
  W* Widget(Ctl c) {
    auto* w = qobject_cast<W*>(ui.WidgetOf(c));
    EXPECT_NE(w, nullptr) << InfoOf(c).name;
    return w;
  }

  QApplication& qt = test::QtApp();  // first: the widgets need it
  MainWindow window;
  QtUi ui{window.Panels()};
  Events events;
};

// ---- values ---------------------------------------------------------------------------------

TEST_F(QtUiTest, RingValueIsTheValueOfItsItemAndAValueWithoutItemShowsAsItsNumber) {
  ui.ClearItems(Ctl::Para1Average);
  ui.AddItem(Ctl::Para1Average, "1", 1);
  ui.AddItem(Ctl::Para1Average, "2", 2);
  ui.AddItem(Ctl::Para1Average, "4", 4);
  EXPECT_EQ(ui.ItemCount(Ctl::Para1Average), 3);
  ui.SetInt(Ctl::Para1Average, 4);
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), 4);
  EXPECT_EQ(ui.GetText(Ctl::Para1Average), "4");
  EXPECT_EQ(Widget<QComboBox>(Ctl::Para1Average)->currentIndex(), 2);

  ui.SetInt(Ctl::Para1Average, 3);  // no such item: kept, and shown on an item of its own
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), 3);
  EXPECT_EQ(Widget<QComboBox>(Ctl::Para1Average)->currentText(), "3");
  EXPECT_EQ(ui.ItemCount(Ctl::Para1Average), 3) << "the extra item is not one of the program's";
  ui.SetInt(Ctl::Para1Average, 2);
  EXPECT_EQ(Widget<QComboBox>(Ctl::Para1Average)->count(), 3) << "the extra item went again";

  ui.SetItemLabel(Ctl::Para1Average, 1, "TWO");
  EXPECT_EQ(ui.ItemLabel(Ctl::Para1Average, 1), "TWO");
  ui.DeleteItemsFrom(Ctl::Para1Average, 1);
  EXPECT_EQ(ui.ItemCount(Ctl::Para1Average), 1);
  EXPECT_EQ(ui.ItemLabel(Ctl::Para1Average, 0), "1");
  EXPECT_EQ(ui.ItemLabel(Ctl::Para1Average, 5), "");
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), 2) << "a ring keeps its value while items go";
}

TEST_F(QtUiTest, EditableComboKeepsItsHistoryAndItsText) {
  ui.AddItem(Ctl::ConnectIpAddress, "192.168.100.100", 0);
  ui.AddItem(Ctl::ConnectIpAddress, "10.0.0.7", 1);
  ui.SetText(Ctl::ConnectIpAddress, "172.16.0.1");
  EXPECT_EQ(ui.GetText(Ctl::ConnectIpAddress), "172.16.0.1");
  EXPECT_EQ(ui.ItemCount(Ctl::ConnectIpAddress), 2);
  EXPECT_EQ(ui.ItemLabel(Ctl::ConnectIpAddress, 1), "10.0.0.7");
}

TEST_F(QtUiTest, NumbersTextsTogglesAndLights) {
  ui.SetInt(Ctl::MainEvalBegin, 17);
  EXPECT_EQ(ui.GetInt(Ctl::MainEvalBegin), 17);
  EXPECT_EQ(ui.GetText(Ctl::MainEvalBegin), "17");
  ui.SetReal(Ctl::MainMeasuredMm, 4.024);
  EXPECT_DOUBLE_EQ(ui.GetReal(Ctl::MainMeasuredMm), 4.024);
  ui.SetDecimals(Ctl::MainAnalog1, 1);
  ui.SetReal(Ctl::MainAnalog1, 12.34);
  EXPECT_EQ(Widget<QDoubleSpinBox>(Ctl::MainAnalog1)->text(), "12.3");
  ui.SetDecimals(Ctl::MainAnalog1, 0);
  EXPECT_EQ(Widget<QDoubleSpinBox>(Ctl::MainAnalog1)->decimals(), 0);

  ui.SetText(Ctl::MainStatusLine, "Echo Check - Line Ok!");
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Echo Check - Line Ok!");
  ui.SetInt(Ctl::RecDate, 12);  // a number into a text field shows as text
  EXPECT_EQ(ui.GetText(Ctl::RecDate), "12");
  EXPECT_EQ(ui.GetInt(Ctl::RecDate), 12);

  ui.SetInt(Ctl::MainZoom, 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainZoom), 1);
  ui.SetInt(Ctl::MainEeprom, 1);
  ui.SetInt(Ctl::MainRam, 1);  // not exclusive: the program decides which is on
  EXPECT_EQ(ui.GetInt(Ctl::MainEeprom), 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainRam), 1);

  ui.SetInt(Ctl::MainOut1, 1);
  EXPECT_TRUE(Widget<Led>(Ctl::MainOut1)->IsOn());
  EXPECT_EQ(ui.GetInt(Ctl::MainOut1), 1);
  ui.SetInt(Ctl::MainOut1, 0);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut1), 0);

  ui.SetInt(Ctl::Para2Power, 321);
  EXPECT_EQ(ui.GetInt(Ctl::Para2Power), 321);
  auto* value = ui.PanelWidget(Panel::Para2)->findChild<QLabel*>("Para2PowerValue");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "321");  // shown beside the slider

  ui.SetText(Ctl::CalibModelText, "K-VOR-MZ-37\n1024-pixel");
  EXPECT_EQ(ui.GetText(Ctl::CalibModelText), "K-VOR-MZ-37\n1024-pixel");
}

TEST_F(QtUiTest, DimmingAndVisibilityTakeTheFieldsLabelsAlong) {
  QWidget* panel = ui.PanelWidget(Panel::Para1);
  QWidget* unit = panel->findChild<QWidget*>("Para1UpperTolMmUnit");
  ASSERT_NE(unit, nullptr);
  ui.SetDimmed(Ctl::Para1UpperTolMm, true);
  EXPECT_TRUE(ui.IsDimmed(Ctl::Para1UpperTolMm));
  EXPECT_FALSE(unit->isEnabled());
  ui.SetDimmed(Ctl::Para1UpperTolMm, false);
  EXPECT_FALSE(ui.IsDimmed(Ctl::Para1UpperTolMm));

  ui.SetVisible(Ctl::ConnectIpAddress, true);
  QLabel* caption = nullptr;
  for (QLabel* l : ui.PanelWidget(Panel::Connect)->findChildren<QLabel*>()) {
    if (l->buddy() == ui.WidgetOf(Ctl::ConnectIpAddress)) caption = l;
  }
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->isHidden());
  ui.SetVisible(Ctl::ConnectIpAddress, false);
  EXPECT_FALSE(ui.IsVisible(Ctl::ConnectIpAddress));
  EXPECT_TRUE(caption->isHidden());
  // Visibility is the control's own: a control on a hidden panel is still "visible".
  EXPECT_TRUE(ui.IsVisible(Ctl::Para2Teach));
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Para2));
}

TEST_F(QtUiTest, MoveAndBoundsAreInMainWindowCoordinates) {
  window.show();
  const Rect r = ui.Bounds(Ctl::MainStatusLine);
  QWidget* w = ui.WidgetOf(Ctl::MainStatusLine);
  EXPECT_EQ(QPoint(r.left, r.top), w->mapTo(ui.PanelWidget(Panel::Main), QPoint(0, 0)));
  EXPECT_EQ(r.width, w->width());
  EXPECT_EQ(r.height, w->height());

  // The main help box moves beside a control of a tab panel.
  const Rect teach = ui.Bounds(Ctl::Para2Teach);
  ui.Move(Ctl::MainHelp1, teach.left + teach.width + 20, teach.top - 10);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).left, teach.left + teach.width + 20);
  EXPECT_EQ(ui.Bounds(Ctl::MainHelp1).top, teach.top - 10);

  // A control inside a tab panel's group moves to main-window coordinates.
  ui.Move(Ctl::Para1Polarity, 100, 300);
  EXPECT_EQ(ui.Bounds(Ctl::Para1Polarity).left, 100);
  EXPECT_EQ(ui.Bounds(Ctl::Para1Polarity).top, 300);
  EXPECT_EQ(ui.Bounds(Ctl::MainLogo).width, ui.WidgetOf(Ctl::MainLogo)->width());
}

TEST_F(QtUiTest, ColoursAndBold) {
  ui.SetTextColor(Ctl::MainMeasuredMm, kRed);
  EXPECT_EQ(ui.WidgetOf(Ctl::MainMeasuredMm)->palette().color(QPalette::Text), QColor(255, 0, 0));
  ui.SetTextColor(Ctl::RecState, kDarkGreen);
  ui.SetBackColor(Ctl::RecState, 0x0000FF);
  EXPECT_EQ(ui.WidgetOf(Ctl::RecState)->palette().color(QPalette::Text), QColor(0, 128, 0));
  EXPECT_EQ(ui.WidgetOf(Ctl::RecState)->palette().color(QPalette::Base), QColor(0, 0, 255));
  ui.SetBold(Ctl::RecState, false);
  EXPECT_FALSE(ui.WidgetOf(Ctl::RecState)->font().bold());
  ui.SetBold(Ctl::RecState, true);
  EXPECT_TRUE(ui.WidgetOf(Ctl::RecState)->font().bold());
  // A decoration's "background" is its frame.
  ui.SetBackColor(Ctl::MainBanner, 0x0080FF);
  EXPECT_EQ(ui.WidgetOf(Ctl::MainBanner)->palette().color(QPalette::WindowText),
            QColor(0, 128, 255));
  ui.SetBackColor(Ctl::ConnectIpAddress, 0xE0E0E0);
  EXPECT_EQ(ui.WidgetOf(Ctl::ConnectIpAddress)->palette().color(QPalette::Base),
            QColor(224, 224, 224));
}

// A marked control is framed in blue just outside its edges, over nothing else it holds; the
// frame moves and hides with it and goes when the mark is cleared.
TEST_F(QtUiTest, AMarkIsABlueFrameAroundTheControlThatGoesWhereItGoes) {
  window.show();
  ui.ShowPanel(Panel::Para1, true);
  Settle();
  QWidget* average = ui.WidgetOf(Ctl::Para1Average);
  QWidget* panel = average->parentWidget();
  // The colour one pixel outside the control's left edge, half way down, as the panel shows it.
  const auto besideLeft = [&] {
    Settle();
    const QImage picture = panel->grab().toImage();
    const QRect r = average->geometry();
    return picture.pixelColor(r.left() - 2, r.center().y());
  };
  const QColor plain = besideLeft();
  ui.SetMarked(Ctl::Para1Average, true);
  EXPECT_EQ(besideLeft(), QColor(0, 90, 255));
  EXPECT_NE(plain, QColor(0, 90, 255));
  const Rect before = ui.Bounds(Ctl::Para1Average);
  ui.Move(Ctl::Para1Average, before.left + 30, before.top);
  EXPECT_EQ(besideLeft(), QColor(0, 90, 255)) << "the frame went along";
  ui.SetVisible(Ctl::Para1Average, false);
  EXPECT_EQ(besideLeft(), plain) << "hidden with the control";
  ui.SetVisible(Ctl::Para1Average, true);
  EXPECT_EQ(besideLeft(), QColor(0, 90, 255));
  ui.SetMarked(Ctl::Para1Average, false);
  EXPECT_EQ(besideLeft(), plain);
}

TEST_F(QtUiTest, PicturesLoadOrStayEmpty) {
  const test::TempDir dir("qt_picture");
  QImage image(60, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "logo.bmp").string()), "BMP"));
  EXPECT_TRUE(ui.LoadPicture(Ctl::MainLogo, dir / "logo.bmp"));
  EXPECT_FALSE(Widget<QLabel>(Ctl::MainLogo)->pixmap().isNull());
  EXPECT_FALSE(ui.LoadPicture(Ctl::MainLogo, dir / "missing.bmp"));
  EXPECT_TRUE(Widget<QLabel>(Ctl::MainLogo)->pixmap().isNull());
  std::ofstream(dir / "broken.bmp") << "not a picture";
  EXPECT_FALSE(ui.LoadPicture(Ctl::MainLogo, dir / "broken.bmp"));
}

TEST_F(QtUiTest, BannerTextsAreLabelsOnTheMainPanel) {
  ui.AddBannerText({"Tarnwell GmbH", 0x0080FF, kWhite, 15, 10, 11, "Build: 20/Feb/2014"});
  ui.AddBannerText({"K-VOR-MZ-Vediv", 0x0080FF, kWhite, 300, 35, 18, "Build: 20/Feb/2014"});
  ASSERT_EQ(ui.BannerLabels().size(), 2u);
  QLabel* name = ui.BannerLabels()[1];
  EXPECT_EQ(name->parentWidget(), ui.PanelWidget(Panel::Main));
  EXPECT_EQ(name->text(), "K-VOR-MZ-Vediv");
  EXPECT_EQ(name->pos(), QPoint(300, 35));
  EXPECT_EQ(name->toolTip(), "Build: 20/Feb/2014");
  EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(0, 128, 255));
  EXPECT_EQ(name->palette().color(QPalette::Window), QColor(255, 255, 255));
  EXPECT_GT(name->font().pixelSize(), ui.BannerLabels()[0]->font().pixelSize());
  // The help boxes still lie above the banner.
  const QObjectList& order = ui.PanelWidget(Panel::Main)->children();
  EXPECT_GT(order.indexOf(ui.WidgetOf(Ctl::MainHelp1)), order.indexOf(name));
}

TEST_F(QtUiTest, PanelsShowHideAndTheMainWindowMoves) {
  ui.ShowPanel(Panel::Connect, true);
  EXPECT_TRUE(ui.IsPanelVisible(Panel::Connect));
  ui.ShowPanel(Panel::Connect, false);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));
  ui.MovePanel(Panel::Main, 40, 30);
  const Rect main = ui.PanelBounds(Panel::Main);
  EXPECT_EQ(main.left, 40);
  EXPECT_EQ(main.top, 30);
  EXPECT_EQ(main.width, window.width());
  EXPECT_FALSE(ui.IsMaximized());
  ui.SetMaximized(true);
  EXPECT_TRUE(ui.IsMaximized());
  ui.SetMaximized(false);
  EXPECT_FALSE(ui.IsMaximized());
}

// ---- setters raise no events ----------------------------------------------------------------

TEST_F(QtUiTest, WhatTheProgramSetsRaisesNoEvent) {
  window.show();
  for (const ControlInfo& info : kControls) {
    const Ctl c = info.ctl;
    ui.ClearItems(c);
    ui.AddItem(c, "zero", 0);
    ui.AddItem(c, "one", 1);
    ui.AddItem(c, "two", 2);
    ui.SetInt(c, 2);
    ui.SetInt(c, 1);
    ui.SetReal(c, 1.5);
    ui.SetText(c, "7");
    ui.SetItemLabel(c, 0, "ZERO");
    ui.DeleteItemsFrom(c, 2);
    ui.SetDecimals(c, 2);
    ui.SetBold(c, true);
    ui.SetTextColor(c, kRed);
    ui.SetBackColor(c, kWhite);
    ui.SetDimmed(c, true);
    ui.SetDimmed(c, false);
    ui.SetVisible(c, false);
    ui.SetVisible(c, true);
    ui.Move(c, 20, 120);
  }
  for (int g = 0; g < kGraphCount; ++g) {
    const Graph graph = static_cast<Graph>(g);
    const double x[] = {1, 2, 3};
    ui.PlotXY(graph, x, x, kRed, LineStyle::Solid);
    ui.SetCursor(graph, 1, 2, 0.5);
    ui.SetXRange(graph, 0, 10);
    ui.DeletePlots(graph);
  }
  ui.ShowPanel(Panel::Para2, true);
  ui.SetActiveControl(Ctl::MainEvalBegin);
  ui.SetActiveControl(Ctl::MainStop);  // focus leaves the numeric field unchanged
  EXPECT_TRUE(Taken().empty());
}

// ---- the operator's events ------------------------------------------------------------------

TEST_F(QtUiTest, ButtonPressIsALeftClickThenTheClickCommits) {
  test::LeftClick(ui.WidgetOf(Ctl::MainRun));
  EXPECT_EQ(Taken(), (Events{{Ctl::MainRun, Event::LeftClick}, {Ctl::MainRun, Event::Commit}}));
}

// The Run button's press sends a frame and processes events; a quick click's release arrives
// in the middle of that and must still make the click.
TEST_F(QtUiTest, AReleaseDuringThePressCallbackStillCommits) {
  QWidget* run = ui.WidgetOf(Ctl::MainRun);
  const QPoint middle(run->width() / 2, run->height() / 2);
  ui.onEvent = [&](Ctl c, Event e) {
    events.emplace_back(c, e);
    if (e == Event::LeftClick) {
      test::SendMouse(run, QEvent::MouseButtonRelease, Qt::LeftButton, middle);
      QCoreApplication::processEvents();
    }
  };
  test::SendMouse(run, QEvent::MouseButtonPress, Qt::LeftButton, middle);
  EXPECT_EQ(Taken(), (Events{{Ctl::MainRun, Event::LeftClick}, {Ctl::MainRun, Event::Commit}}));
  EXPECT_FALSE(qobject_cast<QPushButton*>(run)->isDown());
}

TEST_F(QtUiTest, ToggleShowsWhatTheProgramSetInItsCallback) {
  ui.SetInt(Ctl::MainConnect, 1);
  // The program keeps the toggle pressed when the operator clicks it.
  ui.onEvent = [this](Ctl c, Event e) {
    events.emplace_back(c, e);
    if (e == Event::Commit) {
      EXPECT_EQ(ui.GetInt(c), 0);  // the operator's click released it...
      ui.SetInt(c, 1);             // ...and the program presses it again
    }
  };
  test::LeftClick(ui.WidgetOf(Ctl::MainConnect));
  EXPECT_EQ(Taken(),
            (Events{{Ctl::MainConnect, Event::LeftClick}, {Ctl::MainConnect, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainConnect), 1);
}

TEST_F(QtUiTest, RadioClickIsAValueChange) {
  ui.SetInt(Ctl::MainFile, 0);
  test::LeftClick(ui.WidgetOf(Ctl::MainFile));
  EXPECT_EQ(Taken(),
            (Events{{Ctl::MainFile, Event::LeftClick}, {Ctl::MainFile, Event::ValueChanged}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainFile), 1);
}

TEST_F(QtUiTest, RingSelectionIsAValueChangeThenACommit) {
  ui.AddItem(Ctl::Para1AnalogMode, "OFF", 0);
  ui.AddItem(Ctl::Para1AnalogMode, "MAXIMUM", 1);
  QTest::keyClick(ui.WidgetOf(Ctl::Para1AnalogMode), Qt::Key_Down);
  EXPECT_EQ(Taken(), (Events{{Ctl::Para1AnalogMode, Event::ValueChanged},
                             {Ctl::Para1AnalogMode, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::Para1AnalogMode), 1);
}

TEST_F(QtUiTest, NumericStepIsAValueChangeThenACommit) {
  ui.SetInt(Ctl::MainEvalEnd, 100);
  Widget<QSpinBox>(Ctl::MainEvalEnd)->stepUp();
  EXPECT_EQ(Taken(),
            (Events{{Ctl::MainEvalEnd, Event::ValueChanged}, {Ctl::MainEvalEnd, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainEvalEnd), 101);
}

TEST_F(QtUiTest, NumericTypedValueCommitsOnEnter) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* spin = Widget<QSpinBox>(Ctl::MainEvalBegin);
  spin->setFocus();
  spin->selectAll();
  QTest::keyClicks(spin, "5000");
  EXPECT_TRUE(Taken().empty());  // typing alone changes nothing yet
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_EQ(Taken(), (Events{{Ctl::MainEvalBegin, Event::ValueChanged},
                             {Ctl::MainEvalBegin, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainEvalBegin), 5000);
  QTest::keyClick(spin, Qt::Key_Return);  // Enter on an unchanged value still commits
  EXPECT_EQ(Taken(), (Events{{Ctl::MainEvalBegin, Event::Commit}}));
}

// A shortcut acts as the key on the focused button, wherever the focus is; its tooltip names it.
TEST_F(QtUiTest, ShortcutsPressTheMainButtonsAndTheirTooltipsSaySo) {
  struct ShortcutCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Ctl ctl;
    const char* shown;
  };
  const ShortcutCase cases[] = {
      {Qt::Key_F5, Qt::NoModifier, Ctl::MainRun, "(F5)"},
      {Qt::Key_Escape, Qt::NoModifier, Ctl::MainStop, "(Esc)"},
      {Qt::Key_F6, Qt::NoModifier, Ctl::MainVideo, "(F6)"},
      {Qt::Key_F7, Qt::NoModifier, Ctl::MainSend, "(F7)"},
      {Qt::Key_F8, Qt::NoModifier, Ctl::MainGet, "(F8)"},
      {Qt::Key_3, Qt::ControlModifier, Ctl::MainTabRecorder, "(Ctrl+3)"},
  };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Widget<QSpinBox>(Ctl::MainEvalBegin)->setFocus();
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(InfoOf(c.ctl).name);
    EXPECT_TRUE(ui.WidgetOf(c.ctl)->toolTip().endsWith(QLatin1String(c.shown)))
        << ui.WidgetOf(c.ctl)->toolTip().toStdString();
    QTest::keyClick(&window, c.key, c.modifiers);
    EXPECT_EQ(Taken(), (Events{{c.ctl, Event::KeyPress}, {c.ctl, Event::Commit}}));
    // A dimmed or hidden button takes no shortcut.
    ui.SetDimmed(c.ctl, true);
    QTest::keyClick(&window, c.key, c.modifiers);
    EXPECT_TRUE(Taken().empty());
    ui.SetDimmed(c.ctl, false);
    ui.SetVisible(c.ctl, false);
    QTest::keyClick(&window, c.key, c.modifiers);
    EXPECT_TRUE(Taken().empty());
    ui.SetVisible(c.ctl, true);
  }
}

TEST_F(QtUiTest, SliderMovesAreValueChangesAndTheReleaseCommits) {
  auto* slider = Widget<QSlider>(Ctl::Para2VideoThreshold);
  ui.SetInt(Ctl::Para2VideoThreshold, 25);
  slider->setSliderDown(true);
  slider->setSliderPosition(40);
  slider->setSliderPosition(50);
  slider->setSliderDown(false);
  EXPECT_EQ(Taken(), (Events{{Ctl::Para2VideoThreshold, Event::ValueChanged},
                             {Ctl::Para2VideoThreshold, Event::ValueChanged},
                             {Ctl::Para2VideoThreshold, Event::Commit}}));
  auto* value = ui.PanelWidget(Panel::Para2)->findChild<QLabel*>("Para2VideoThresholdValue");
  EXPECT_EQ(value->text(), "50");
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click on the groove
  EXPECT_EQ(Taken(), (Events{{Ctl::Para2VideoThreshold, Event::ValueChanged},
                             {Ctl::Para2VideoThreshold, Event::Commit}}));
}

TEST_F(QtUiTest, RightClicksReachEveryControlEvenDimmedOnes) {
  test::RightClick(ui.WidgetOf(Ctl::MainVideoGraph));
  ui.SetDimmed(Ctl::MainRun, true);
  test::RightClick(ui.WidgetOf(Ctl::MainRun));
  test::LeftClick(ui.WidgetOf(Ctl::MainRun));  // a dimmed button does nothing on a left click
  // A click on a spin box lands on its line edit; it still belongs to the spin box.
  test::RightClick(Widget<QSpinBox>(Ctl::Para2TeachPx)->findChild<QLineEdit*>());
  test::RightDoubleClick(ui.WidgetOf(Ctl::CalibTitle));
  EXPECT_EQ(Taken(), (Events{{Ctl::MainVideoGraph, Event::RightClick},
                             {Ctl::MainRun, Event::RightClick},
                             {Ctl::Para2TeachPx, Event::RightClick},
                             {Ctl::CalibTitle, Event::RightClick},
                             {Ctl::CalibTitle, Event::RightDoubleClick}}));
}

TEST_F(QtUiTest, HelpBoxClicksAndButtonKeys) {
  ui.SetVisible(Ctl::MainHelp2, true);
  QWidget* viewport = Widget<QPlainTextEdit>(Ctl::MainHelp2)->viewport();
  test::SendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton);
  test::SendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton);
  test::RightClick(ui.WidgetOf(Ctl::ConnectHelp));
  QTest::keyClick(ui.WidgetOf(Ctl::MainStop), Qt::Key_Space);
  EXPECT_EQ(Taken(), (Events{{Ctl::MainHelp2, Event::LeftClick},
                             {Ctl::ConnectHelp, Event::RightClick},
                             {Ctl::MainStop, Event::KeyPress},
                             {Ctl::MainStop, Event::Commit}}));
}

TEST_F(QtUiTest, HelpBoxIsAsLargeAsItsText) {
  ui.SetText(Ctl::MainHelp1, "SHORT");
  const QSize small = ui.WidgetOf(Ctl::MainHelp1)->size();
  ui.SetText(Ctl::MainHelp1,
             "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and "
             "K-VOR sensor...\nA frame of 16 meas.-values is transferred!");
  const QSize large = ui.WidgetOf(Ctl::MainHelp1)->size();
  EXPECT_GT(large.width(), small.width());
  EXPECT_GT(large.height(), 3 * small.height() / 2);
}

// ---- graphs ---------------------------------------------------------------------------------

QCPItemStraightLine* CursorOf(QCustomPlot* plot, int n) {
  return plot->findChild<QCPItemStraightLine*>(QStringLiteral("Cursor%1").arg(n));
}

// Deleted plots and rectangles are kept hidden for reuse: what counts is what is shown.
int ShownGraphs(QCustomPlot* plot) {
  int n = 0;
  for (int i = 0; i < plot->graphCount(); ++i) n += plot->graph(i)->visible() ? 1 : 0;
  return n;
}
int ShownItems(QCustomPlot* plot) {
  int n = 0;
  for (int i = 0; i < plot->itemCount(); ++i) n += plot->item(i)->visible() ? 1 : 0;
  return n;
}

TEST_F(QtUiTest, PlotXYDrawsAGraphInItsColourAndStyle) {
  QCustomPlot* plot = ui.PlotOf(Graph::TriggerGraph);
  ASSERT_NE(plot, nullptr);
  const double x[] = {0, 1, 2, 3};
  const double y[] = {10, 20, 15, 5};
  ui.PlotXY(Graph::TriggerGraph, x, y, kRed, LineStyle::Solid);
  ui.PlotXY(Graph::TriggerGraph, x, x, kBlack, LineStyle::Dashed);
  ASSERT_EQ(plot->graphCount(), 2);
  EXPECT_EQ(plot->graph(0)->dataCount(), 4);
  EXPECT_DOUBLE_EQ(plot->graph(0)->data()->at(1)->value, 20);
  EXPECT_EQ(plot->graph(0)->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(plot->graph(0)->pen().style(), Qt::SolidLine);
  EXPECT_EQ(plot->graph(1)->pen().style(), Qt::DashLine);
}

TEST_F(QtUiTest, DeletePlotsKeepsTheCursors) {
  QCustomPlot* plot = ui.PlotOf(Graph::LineGraph);
  ui.SetCursor(Graph::LineGraph, 1, 512, 0.75);
  ui.SetCursor(Graph::LineGraph, 2, 10, 0.75);
  ui.SetCursor(Graph::LineGraph, 3, 1000, 0.75);
  ui.SetCursor(Graph::LineGraph, 4, 7, 0.75);  // there are three
  ui.PlotRectangle(Graph::LineGraph, 412, 0.0, 612, 0.25, 0x00FF00, 0x00FF00);
  const double x[] = {1, 2};
  ui.PlotXY(Graph::LineGraph, x, x, kRed, LineStyle::Solid);
  EXPECT_EQ(ShownItems(plot), 4);
  ui.DeletePlots(Graph::LineGraph);
  EXPECT_EQ(ShownGraphs(plot), 0);
  EXPECT_EQ(ShownItems(plot), 3);
  ui.SetCursor(Graph::LineGraph, 2, 20, 1.0);
  EXPECT_EQ(ShownItems(plot), 3);
  ASSERT_NE(CursorOf(plot, 1), nullptr);
  EXPECT_DOUBLE_EQ(CursorOf(plot, 1)->point1->coords().x(), 512);
  EXPECT_DOUBLE_EQ(CursorOf(plot, 2)->point1->coords().x(), 20);
  EXPECT_DOUBLE_EQ(CursorOf(plot, 3)->point2->coords().x(), 1000);
}

TEST_F(QtUiTest, RectangleHasItsCornersAndColours) {
  QCustomPlot* plot = ui.PlotOf(Graph::LineGraph);
  ui.PlotRectangle(Graph::LineGraph, 600, 1.0, 420, 0.25, kRed, 0x00FF00);
  ASSERT_EQ(plot->itemCount(), 1);
  auto* rect = qobject_cast<QCPItemRect*>(plot->item(0));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->topLeft->coords(), QPointF(420, 1.0));
  EXPECT_EQ(rect->bottomRight->coords(), QPointF(600, 0.25));
  EXPECT_EQ(rect->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(rect->brush().color(), QColor(0, 255, 0));
}

TEST_F(QtUiTest, StripChartShowsTheLastSamplesOfEveryTrace) {
  QCustomPlot* plot = ui.PlotOf(Graph::RollGraph);
  std::vector<double> history(600);
  for (int k = 0; k < 100; ++k) {
    for (int t = 0; t < 6; ++t) history[k * 6 + t] = 1000 * t + k;
  }
  const Rgb colors[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
  for (int frame = 0; frame < 3; ++frame) {
    ui.PlotStripChart(Graph::RollGraph, history, 6, 101, colors);
  }
  ASSERT_EQ(plot->graphCount(), 6);  // redrawn, not piled up
  for (int t = 0; t < 6; ++t) {
    QCPGraph* g = plot->graph(t);
    ASSERT_EQ(g->dataCount(), 100);
    EXPECT_DOUBLE_EQ(g->data()->at(0)->key, 0);
    EXPECT_DOUBLE_EQ(g->data()->at(99)->key, 99);
    EXPECT_DOUBLE_EQ(g->data()->at(99)->value, 1000 * t + 99);  // the newest sample last
  }
  EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 128, 0));
  EXPECT_EQ(plot->graph(3)->pen().color(), QColor(255, 0, 0));
  EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 100);

  // Fewer points per screen than samples: only the newest ones.
  ui.PlotStripChart(Graph::RollGraph, history, 6, 11, colors);
  ASSERT_EQ(plot->graph(2)->dataCount(), 10);
  EXPECT_DOUBLE_EQ(plot->graph(2)->data()->at(0)->value, 2000 + 90);
}

// A graph and a numeric display set on every frame reach the screen at most at its rate, and
// each holds the last frame's value.
TEST_F(QtUiTest, AGraphAndADisplayAreRedrawnAtMostAtTheScreensRate) {
  window.show();
  QCustomPlot* plot = ui.PlotOf(Graph::RollGraph);
  QWidget* display = ui.WidgetOf(Ctl::MainMeasuredMm);
  test::PaintCount plotPaints;
  test::PaintCount displayPaints;
  plot->installEventFilter(&plotPaints);
  // The display's text is its line edit's.
  QWidget* text = qobject_cast<QDoubleSpinBox*>(display)->findChild<QLineEdit*>();
  ASSERT_NE(text, nullptr);
  text->installEventFilter(&displayPaints);
  std::vector<double> history(600, 1.0);
  const Rgb colors[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
  QElapsedTimer clock;
  clock.start();
  // 200 frames as fast as they come, events processed between them, as run mode does.
  for (int frame = 0; frame < 200; ++frame) {
    history[599] = frame;
    ui.PlotStripChart(Graph::RollGraph, history, 6, 101, colors);
    ui.SetReal(Ctl::MainMeasuredMm, frame / 10.0);
    QCoreApplication::processEvents();
  }
  while (clock.elapsed() < 100) QCoreApplication::processEvents();
  const double seconds = clock.elapsed() / 1000.0;
  for (const int paints : {plotPaints.count, displayPaints.count}) {
    EXPECT_GE(paints, 1);
    EXPECT_LE(paints, 2 + static_cast<int>(seconds * 63)) << "in " << seconds << " s";
  }
  EXPECT_DOUBLE_EQ(plot->graph(5)->data()->at(99)->value, 199);
  EXPECT_FALSE(plot->graph(5)->antialiased());
  EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(display)->value(), 19.9);
}

TEST_F(QtUiTest, ManualRangesAreTheAxesRanges) {
  QCustomPlot* plot = ui.PlotOf(Graph::VideoGraph);
  ui.SetXRange(Graph::VideoGraph, 1.0, 2048.0);
  ui.SetYRange(Graph::VideoGraph, 1.0, 1023.0);
  EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 1.0);
  EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 2048.0);
  EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 1023.0);
}

TEST_F(QtUiTest, GraphsRenderWithoutError) {
  window.show();
  const double x[] = {0, 512, 1024};
  const double y[] = {0, 200, 40};
  ui.PlotXY(Graph::LineGraph, x, y, kRed, LineStyle::Solid);
  ui.PlotRectangle(Graph::LineGraph, 100, 0, 200, 0.25, kGreen, kGreen);
  ui.SetCursor(Graph::LineGraph, 1, 300, 0.75);
  Settle();
  const QImage image = ui.PlotOf(Graph::LineGraph)->toPixmap().toImage();
  ASSERT_FALSE(image.isNull());
  // Somewhere the green of the rectangle shows.
  bool green = false;
  for (int px = 0; px < image.width() && !green; ++px) {
    for (int py = 0; py < image.height() && !green; ++py) {
      green = image.pixelColor(px, py) == QColor(0, 255, 0);
    }
  }
  EXPECT_TRUE(green);
}

// ---- popups ---------------------------------------------------------------------------------

TEST_F(QtUiTest, ConfirmPopupAnswersYesOrNo) {
  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(ui.ConfirmPopup("ATTENTION!", "Output-File already exist! - Overwrite ?"));
  WhenShown<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), "ATTENTION !");
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(ui.ConfirmPopup("ATTENTION !", "File already exist - overwrite ?"));
  WhenShown<QMessageBox>([](QMessageBox* box) { box->accept(); });
  ui.MessagePopup("Sensor", "Incompatible sensor");
}

TEST_F(QtUiTest, FileSelectGivesThePathWithItsExtensionOrNothing) {
  const test::TempDir dir("qt_files");
  FileSelectRequest request{dir.path(), "K-VOR-PARA.ini", "*.ini", "Parameter file", "Save"};
  WhenShown<QFileDialog>([](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Parameter file");
    EXPECT_EQ(d->labelText(QFileDialog::Accept), "Save");
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");  // where the operator types
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "K-VOR-PARA.ini");
    name->setText("line3");
    QMetaObject::invokeMethod(d, "accept");
  });
  const auto chosen = ui.FileSelectPopup(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->filename(), "line3.ini");
  EXPECT_EQ(std::filesystem::canonical(chosen->parent_path()),
            std::filesystem::canonical(dir.path()));

  WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_FALSE(ui.FileSelectPopup(request).has_value());
}

}  // namespace
}  // namespace kvor::gui
