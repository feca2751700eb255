// The six panels from their forms: every control of the catalogue as a widget of a fitting kind
// on its own panel, the panels at their places, the main window's own events.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "gui/navigation.h"
#include "gui/qt/led.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"

namespace kvor::gui {
namespace {

// The panel a widget lies on: its nearest ancestor that is one of the six panels.
Panel PanelOf(const QtUi& ui, QWidget* w) {
  for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    for (int i = 0; i < kPanelCount; ++i) {
      if (ui.PanelWidget(static_cast<Panel>(i)) == p) return static_cast<Panel>(i);
    }
  }
  return static_cast<Panel>(255);
}

bool IsNumericDisplay(QWidget* w) {
  auto* spin = qobject_cast<QAbstractSpinBox*>(w);
  return spin != nullptr && spin->isReadOnly() &&
         spin->buttonSymbols() == QAbstractSpinBox::NoButtons;
}

// Why a widget does not fit its kind, or empty when it does.
std::string KindMismatch(Kind kind, QWidget* w) {
  auto* push = qobject_cast<QPushButton*>(w);
  auto* combo = qobject_cast<QComboBox*>(w);
  switch (kind) {
    case Kind::Button:
      return push != nullptr && !push->isCheckable() ? "" : "not a plain QPushButton";
    case Kind::Toggle:
      return push != nullptr && push->isCheckable() ? "" : "not a checkable QPushButton";
    case Kind::Radio: {
      auto* radio = qobject_cast<QRadioButton*>(w);
      return radio != nullptr && !radio->autoExclusive() ? "" : "not a non-exclusive QRadioButton";
    }
    case Kind::Check:
      return qobject_cast<QCheckBox*>(w) != nullptr ? "" : "not a QCheckBox";
    case Kind::Numeric:
      return qobject_cast<QSpinBox*>(w) != nullptr || qobject_cast<QDoubleSpinBox*>(w) != nullptr
                 ? ""
                 : "not a spin box";
    case Kind::Text:
      return qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr
                 ? ""
                 : "not a QLineEdit or QLabel";
    case Kind::TextBox: {
      auto* box = qobject_cast<QPlainTextEdit*>(w);
      return box != nullptr && box->isReadOnly() ? "" : "not a read-only QPlainTextEdit";
    }
    case Kind::Ring:
      return combo != nullptr && !combo->isEditable() ? "" : "not a non-editable QComboBox";
    case Kind::Combo:
      return combo != nullptr && combo->isEditable() ? "" : "not an editable QComboBox";
    case Kind::List: {
      auto* list = qobject_cast<QListWidget*>(w);
      return list != nullptr && list->selectionMode() == QAbstractItemView::SingleSelection
                 ? ""
                 : "not a single-selection QListWidget";
    }
    case Kind::Slider: {
      auto* slider = qobject_cast<QSlider*>(w);
      if (slider == nullptr || slider->orientation() != Qt::Horizontal) return "not a QSlider";
      return w->parentWidget()->findChild<QLabel*>(w->objectName() + "Value") != nullptr
                 ? ""
                 : "no value shown beside it";
    }
    case Kind::Led:
      return qobject_cast<Led*>(w) != nullptr ? "" : "not a Led";
    case Kind::Picture:
      return qobject_cast<QLabel*>(w) != nullptr ? "" : "not a QLabel";
    case Kind::Graph:
      return qobject_cast<QCustomPlot*>(w) != nullptr ? "" : "not a QCustomPlot";
    case Kind::Decoration:
      return qobject_cast<QGroupBox*>(w) != nullptr ||
                     (qobject_cast<QFrame*>(w) != nullptr &&
                      w->metaObject() == &QFrame::staticMetaObject)
                 ? ""
                 : "not a QFrame or QGroupBox";
  }
  return "unknown kind";
}

TEST(MainWindow, EveryControlIsAWidgetOfItsKindOnItsOwnPanel) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  for (const ControlInfo& info : kControls) {
    SCOPED_TRACE(std::string(info.name));
    QWidget* w = ui.WidgetOf(info.ctl);
    ASSERT_NE(w, nullptr) << "no widget named " << info.name;
    EXPECT_EQ(w->objectName().toStdString(), info.name);
    EXPECT_EQ(PanelOf(ui, w), info.panel);
    EXPECT_EQ(KindMismatch(info.kind, w), "");
  }
}

TEST(MainWindow, DisplaysAreReadOnlyAndTheMeasuredValuesReadFromAStepAway) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  for (Ctl c : {Ctl::MainComPort, Ctl::MainAnalog1, Ctl::MainAnalog2, Ctl::MainAnalog3,
                Ctl::MainLeftEdge, Ctl::MainRightEdge, Ctl::MainMeasuredValue, Ctl::MainMeasuredMm,
                Ctl::MainUpperTolMm, Ctl::MainLowerTolMm, Ctl::RecCounter, Ctl::RecDays,
                Ctl::RecHours, Ctl::RecMinutes, Ctl::RecSeconds}) {
    EXPECT_TRUE(IsNumericDisplay(ui.WidgetOf(c))) << InfoOf(c).name;
  }
  for (Ctl c : {Ctl::MainMeasuredValue, Ctl::MainMeasuredMm}) {
    EXPECT_GE(ui.WidgetOf(c)->font().pointSize(), 20) << InfoOf(c).name;
    EXPECT_TRUE(ui.WidgetOf(c)->font().bold()) << InfoOf(c).name;
  }
  EXPECT_FALSE(IsNumericDisplay(ui.WidgetOf(Ctl::MainEvalBegin)));
  EXPECT_FALSE(IsNumericDisplay(ui.WidgetOf(Ctl::ConnectComPort)));
}

TEST(MainWindow, TabPanelsAndConnectionPanelSitAtTheirPlaces) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  for (Panel p : {Panel::Para1, Panel::Para2, Panel::Recorder, Panel::Calib}) {
    const Rect r = ui.PanelBounds(p);
    EXPECT_EQ(r.left, kTabPanelLeft);
    EXPECT_EQ(r.top, kTabPanelTop);
    EXPECT_GT(r.width, 400);
    EXPECT_GT(r.height, 300);
    EXPECT_EQ(ui.IsPanelVisible(p), p == Panel::Para1);
  }
  const Rect c = ui.PanelBounds(Panel::Connect);
  EXPECT_EQ(c.left, kConnectPanelLeft);
  EXPECT_EQ(c.top, kConnectPanelTop);
  EXPECT_FALSE(ui.IsPanelVisible(Panel::Connect));

  // A control on a tab panel is found in main-window coordinates through its panel.
  const Rect panel = ui.PanelBounds(Panel::Para2);
  QWidget* teach = ui.WidgetOf(Ctl::Para2Teach);
  const QPoint inPanel = teach->mapTo(ui.PanelWidget(Panel::Para2), QPoint(0, 0));
  const Rect r = ui.Bounds(Ctl::Para2Teach);
  EXPECT_EQ(r.left, panel.left + inPanel.x());
  EXPECT_EQ(r.top, panel.top + inPanel.y());
  // Every tab panel fits between the button row and the line graph, inside the window.
  const Rect main = ui.PanelBounds(Panel::Main);
  EXPECT_LE(panel.left + panel.width, main.width);
  EXPECT_LE(ui.PanelBounds(Panel::Connect).top + ui.PanelBounds(Panel::Connect).height,
            ui.Bounds(Ctl::MainStatusLine).top);
}

TEST(MainWindow, MovingAPanelKeepsItsControlsInMainWindowCoordinates) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  ui.MovePanel(Panel::Connect, 300, 250);
  EXPECT_EQ(ui.PanelBounds(Panel::Connect).left, 300);
  const QPoint local = ui.WidgetOf(Ctl::ConnectAccept)->pos();
  EXPECT_EQ(ui.Bounds(Ctl::ConnectAccept).left, 300 + local.x());
  EXPECT_EQ(ui.Bounds(Ctl::ConnectAccept).top, 250 + local.y());
  PlacePanels(ui);
  EXPECT_EQ(ui.PanelBounds(Panel::Connect).left, kConnectPanelLeft);
  EXPECT_EQ(ui.PanelBounds(Panel::Calib).top, kTabPanelTop);
}

TEST(MainWindow, HelpBoxesAndTheConnectionPanelLieAboveTheTabPanels) {
  test::QtApp();
  MainWindow window;
  QtUi ui(window.Panels());
  QWidget* main = ui.PanelWidget(Panel::Main);
  const QObjectList& order = main->children();  // back to front
  const auto index = [&](QWidget* w) { return order.indexOf(w); };
  const int connect = index(ui.PanelWidget(Panel::Connect));
  for (Panel p : {Panel::Para1, Panel::Para2, Panel::Recorder, Panel::Calib}) {
    EXPECT_LT(index(ui.PanelWidget(p)), connect);
  }
  EXPECT_GT(index(ui.WidgetOf(Ctl::MainHelp1)), connect);
  EXPECT_GT(index(ui.WidgetOf(Ctl::MainHelp2)), connect);
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp1));
  EXPECT_FALSE(ui.IsVisible(Ctl::MainHelp2));
  EXPECT_FALSE(ui.IsVisible(Ctl::ConnectHelp));
  // Help boxes are light yellow.
  const QColor base = ui.WidgetOf(Ctl::MainHelp1)->palette().color(QPalette::Base);
  EXPECT_GT(base.red(), 240);
  EXPECT_GT(base.green(), 240);
  EXPECT_LT(base.blue(), 235);
}

// What the operator must reach without scrolling, at every window size the window offers it.
constexpr Ctl kAlwaysInView[] = {Ctl::MainRun,           Ctl::MainStop,       Ctl::MainTabCalib,
                                 Ctl::MainMeasuredValue, Ctl::MainMeasuredMm, Ctl::MainOut1,
                                 Ctl::MainAnalog3,       Ctl::MainStatusLine, Ctl::MainComPort};

bool Inside(const Rect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left + r.width <= width && r.top + r.height <= height;
}

bool Below(const Rect& lower, const Rect& upper) {
  return lower.top >= upper.top + upper.height;
}

TEST(MainWindow, GraphsTakeTheRoomTheWindowGivesAndTheRestStaysInView) {
  struct Case {
    int width, height;
    bool scrolls;  // smaller than the form's least size
  };
  const Case cases[] = {{1024, 700, false},
                        {1000, 760, false},
                        {1400, 1000, false},
                        {1920, 1080, false},
                        {800, 600, true}};
  test::QtApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    MainWindow window;
    window.resize(c.width, c.height);
    window.show();
    QtUi ui(window.Panels());
    const Rect panel = ui.PanelBounds(Panel::Main);
    ASSERT_EQ(panel.width, c.width);
    ASSERT_EQ(panel.height, c.height);
    const Rect roll = ui.Bounds(Ctl::MainRollGraph);
    const Rect line = ui.Bounds(Ctl::MainLineGraph);
    if (!c.scrolls) {
      for (Ctl ctl : kAlwaysInView) {
        EXPECT_TRUE(Inside(ui.Bounds(ctl), c.width, c.height)) << InfoOf(ctl).name;
      }
      // The graphs end where the room ends: the big one at the right edge, both just above the
      // controls below them.
      EXPECT_GE(roll.left + roll.width, c.width - 12);
      EXPECT_GE(ui.Bounds(Ctl::MainStatusLine).top + ui.Bounds(Ctl::MainStatusLine).height,
                c.height - 12);
    }
    // Nothing of the form overlaps, however small or large the window.
    EXPECT_TRUE(Below(ui.Bounds(Ctl::MainMeasuredValue), roll));
    EXPECT_TRUE(Below(ui.Bounds(Ctl::MainEvalBegin), line));
    EXPECT_TRUE(Below(line, ui.PanelBounds(Panel::Para1)));
    EXPECT_TRUE(Below(ui.Bounds(Ctl::MainStatusLine), ui.Bounds(Ctl::MainEvalEnd)));
    EXPECT_GE(roll.height, 200);
    EXPECT_GE(line.height, 80);
    // The panels keep their natural size; only the graphs grow.
    EXPECT_EQ(ui.PanelBounds(Panel::Para1).width, 480);
    EXPECT_EQ(ui.PanelBounds(Panel::Para1).height, 380);
    EXPECT_EQ(ui.Bounds(Ctl::MainMeasuredValue).width, 150);
    EXPECT_EQ(ui.Bounds(Ctl::MainRollGraphMm).width, roll.width);
    EXPECT_EQ(ui.Bounds(Ctl::MainVideoGraph).height, roll.height);
  }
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
