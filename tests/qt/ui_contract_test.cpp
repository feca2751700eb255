// What the program relies on of a user interface, written once and run against both FakeUi and
// QtUi on the real forms: every value the program can hold reads back exactly, rings keep values
// they have no item for, items, dimming and visibility behave alike, and the operator's actions
// raise the same events in the same order. A behaviour test on FakeUi is only worth what this
// suite proves of the real window.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/readout.h"
#include "cli/memory_ui.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "gui/ring_items.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "support/fake_ui.h"

namespace kvor::gui {
namespace {

using Events = std::vector<std::pair<Ctl, Event>>;

// One implementation of the seam and the operator's hands on it.
class Side {
 public:
  virtual ~Side() = default;
  virtual Ui& ui() = 0;
  virtual void Click(Ctl ctl) = 0;
  virtual void PressKey(Ctl ctl) = 0;
  virtual void PressSpace(Ctl ctl) = 0;
  virtual void RightClick(Ctl ctl) = 0;
  virtual void RightDoubleClick(Ctl ctl) = 0;
  virtual void Choose(Ctl ring, int value) = 0;
  virtual void Enter(Ctl numeric, double value, const char* typed) = 0;
  // The next menu is answered by a click on item `index`, then Esc should it still be open (a
  // click on a separator chooses nothing); no index: Esc alone.
  virtual void AnswerMenu(std::optional<int> index) = 0;
  // Types the number into the field and stays in it (no Enter, no leaving).
  virtual void Type(Ctl numeric, double value, const char* typed) = 0;
  // Clicks the list's row `index`.
  virtual void Pick(Ctl list, int index) = 0;

  // What a graph shows: the points of one strip-chart trace (oldest first), how many x/y plots
  // and rectangles are on show, and its y range.
  virtual std::vector<double> StripTrace(Graph graph, int trace) = 0;
  virtual int ShownPlots(Graph graph) = 0;
  virtual int ShownRectangles(Graph graph) = 0;
  virtual std::pair<double, double> YRange(Graph graph) = 0;
  // The room the screen has for the window: width and height.
  virtual std::pair<int, int> Screen() = 0;

  // The events since the last call, with repeats of one event in a row counted once (typing a
  // number changes the value once per keystroke).
  Events Taken() {
    Settle();
    Events collapsed;
    for (const auto& e : events_) {
      if (collapsed.empty() || collapsed.back() != e) collapsed.push_back(e);
    }
    events_.clear();
    return collapsed;
  }

 protected:
  virtual void Settle() {}
  Events events_;
};

class FakeSide : public Side {
 public:
  FakeSide() {
    fake_.onEvent = [this](Ctl c, Event e) { events_.emplace_back(c, e); };
  }
  Ui& ui() override { return fake_; }
  void Click(Ctl ctl) override { fake_.Click(ctl); }
  void PressKey(Ctl ctl) override { fake_.PressKey(ctl); }
  void PressSpace(Ctl ctl) override { fake_.PressSpace(ctl); }
  void RightClick(Ctl ctl) override { fake_.RightClick(ctl); }
  void RightDoubleClick(Ctl ctl) override { fake_.RightDoubleClick(ctl); }
  void Choose(Ctl ring, int value) override { fake_.Choose(ring, value); }
  void Enter(Ctl numeric, double value, const char*) override { fake_.Enter(numeric, value); }
  void AnswerMenu(std::optional<int> index) override { fake_.AnswerNextMenu(index); }
  void Type(Ctl numeric, double value, const char*) override { fake_.Type(numeric, value); }
  void Pick(Ctl list, int index) override { fake_.Pick(list, index); }

  std::vector<double> StripTrace(Graph graph, int trace) override {
    const auto& g = fake_.GraphOf(graph);
    if (g.stripTraces <= 0) return {};
    const int samples = static_cast<int>(g.strip.size()) / g.stripTraces;
    const int shown = std::min(samples, std::max(g.stripPointsPerScreen - 1, 1));
    std::vector<double> out;
    for (int k = samples - shown; k < samples; ++k)
      out.push_back(g.strip[k * g.stripTraces + trace]);
    return out;
  }
  int ShownPlots(Graph graph) override {
    return static_cast<int>(fake_.GraphOf(graph).plots.size());
  }
  int ShownRectangles(Graph graph) override {
    return static_cast<int>(fake_.GraphOf(graph).rectangles.size());
  }
  std::pair<double, double> YRange(Graph graph) override {
    return {fake_.GraphOf(graph).yMin, fake_.GraphOf(graph).yMax};
  }
  std::pair<int, int> Screen() override {
    fake_.SetAvailableScreen(1280, 720);
    return {1280, 720};
  }

 private:
  test::FakeUi fake_;
};

class QtSide : public Side {
 public:
  QtSide() {
    qt_.onEvent = [this](Ctl c, Event e) { events_.emplace_back(c, e); };
    window_.show();
    QApplication::setActiveWindow(&window_);
    Settle();
  }
  Ui& ui() override { return qt_; }
  void Click(Ctl ctl) override { test::LeftClick(qt_.WidgetOf(ctl)); }
  void PressKey(Ctl ctl) override { QTest::keyClick(qt_.WidgetOf(ctl), Qt::Key_A); }
  void PressSpace(Ctl ctl) override { QTest::keyClick(qt_.WidgetOf(ctl), Qt::Key_Space); }
  void RightClick(Ctl ctl) override { test::RightClick(qt_.WidgetOf(ctl)); }
  void RightDoubleClick(Ctl ctl) override { test::RightDoubleClick(qt_.WidgetOf(ctl)); }
  void Choose(Ctl ring, int value) override {
    auto* combo = qobject_cast<QComboBox*>(qt_.WidgetOf(ring));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(value);
    ASSERT_GE(index, 0);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  }
  std::vector<double> StripTrace(Graph graph, int trace) override {
    QCustomPlot* plot = qt_.PlotOf(graph);
    // The strip chart's traces are the graph's first plots (no x/y plots in these tests).
    if (trace >= plot->graphCount() || !plot->graph(trace)->visible()) return {};
    std::vector<double> out;
    for (auto it = plot->graph(trace)->data()->constBegin();
         it != plot->graph(trace)->data()->constEnd(); ++it) {
      out.push_back(it->value);
    }
    return out;
  }
  int ShownPlots(Graph graph) override {
    QCustomPlot* plot = qt_.PlotOf(graph);
    int n = 0;
    for (int i = 0; i < plot->graphCount(); ++i) n += plot->graph(i)->visible() ? 1 : 0;
    return n;
  }
  int ShownRectangles(Graph graph) override {
    QCustomPlot* plot = qt_.PlotOf(graph);
    int n = 0;
    for (int i = 0; i < plot->itemCount(); ++i) {
      n += qobject_cast<QCPItemRect*>(plot->item(i)) != nullptr && plot->item(i)->visible();
    }
    return n;
  }
  std::pair<double, double> YRange(Graph graph) override {
    const QCPRange r = qt_.PlotOf(graph)->yAxis->range();
    return {r.lower, r.upper};
  }
  void AnswerMenu(std::optional<int> index) override {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, index] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      timer->stop();
      timer->deleteLater();
      if (index) {
        const QRect item = menu->actionGeometry(menu->actions().at(*index));
        QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
      }
      if (QApplication::activePopupWidget() == menu) QTest::keyClick(menu, Qt::Key_Escape);
    });
    timer->start();
  }
  std::pair<int, int> Screen() override {
    const QSize room = window_.screen()->availableGeometry().size() -
                       (window_.frameGeometry().size() - window_.size());
    return {room.width(), room.height()};
  }
  void Enter(Ctl numeric, double, const char* typed) override {
    QWidget* w = qt_.WidgetOf(numeric);
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, typed);
    QTest::keyClick(w, Qt::Key_Return);
  }
  void Type(Ctl numeric, double, const char* typed) override {
    QWidget* w = qt_.WidgetOf(numeric);
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, typed);
  }
  void Pick(Ctl list, int index) override {
    auto* view = qobject_cast<QListWidget*>(qt_.WidgetOf(list));
    ASSERT_NE(view, nullptr);
    qt_.ShowPanel(InfoOf(list).panel, true);
    Settle();
    const QRect row = view->visualItemRect(view->item(index));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  }

 protected:
  void Settle() override {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

 private:
  QApplication& app_ = test::QtApp();  // first: the widgets need it
  MainWindow window_;
  QtUi qt_{window_.Panels()};
};

using Factory = std::function<std::unique_ptr<Side>()>;

struct Implementation {
  const char* name;
  Factory make;
};

void PrintTo(const Implementation& implementation, std::ostream* os) {
  *os << implementation.name;
}

class UiContract : public ::testing::TestWithParam<Implementation> {
 protected:
  UiContract() : side_(GetParam().make()), ui(side_->ui()) { InitRingItems(ui); }

  std::unique_ptr<Side> side_;
  Ui& ui;
  Side& op = *side_;
};

std::vector<Ctl> ControlsOfKind(std::initializer_list<Kind> kinds) {
  std::vector<Ctl> out;
  for (const ControlInfo& info : kControls) {
    for (Kind k : kinds) {
      if (info.kind == k) out.push_back(info.ctl);
    }
  }
  return out;
}

int Truncated(double value) {
  return static_cast<int>(
      std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// ---- values --------------------------------------------------------------------------------

// Every number the program writes into a field or display comes back as written: whole 32-bit
// values, negative micrometres, slopes finer than the three decimals a field shows, and values
// beyond the range an operator may type.
TEST_P(UiContract, NumbersReadBackExactly) {
  const int wholes[] = {0, 1, -1, 7, 65535, 65536, INT_MAX, INT_MIN};
  const double reals[] = {1046.0 / 1024, 110.123, -2.0,      987.654321,   4294962.296,
                          -2147483.648,  0.0005,  1.001e-12, 123456789.123};
  for (Ctl ctl : ControlsOfKind({Kind::Numeric, Kind::Slider})) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    for (int v : wholes) {
      ui.SetInt(ctl, v);
      EXPECT_EQ(ui.GetInt(ctl), v);
      EXPECT_EQ(ui.GetReal(ctl), v);
    }
    for (double v : reals) {
      ui.SetReal(ctl, v);
      EXPECT_EQ(ui.GetReal(ctl), v);
      EXPECT_EQ(ui.GetInt(ctl), Truncated(v));
    }
  }
}

TEST_P(UiContract, DecimalPlacesChangeWhatIsShownNotWhatIsHeld) {
  ui.SetReal(Ctl::Para2TeachMm, 110.123);
  ui.SetDecimals(Ctl::Para2TeachMm, 1);
  EXPECT_EQ(ui.GetReal(Ctl::Para2TeachMm), 110.123);
  ui.SetDecimals(Ctl::Para2TeachMm, 3);
  EXPECT_EQ(ui.GetReal(Ctl::Para2TeachMm), 110.123);
}

TEST_P(UiContract, WhatTheOperatorEntersIsWhatTheProgramReads) {
  ui.SetReal(Ctl::Para2TeachMm, 110.123);
  op.Enter(Ctl::Para2TeachMm, 33.5, "33.5");
  EXPECT_EQ(ui.GetReal(Ctl::Para2TeachMm), 33.5);
  ui.SetInt(Ctl::MainEvalBegin, 70000);
  op.Enter(Ctl::MainEvalBegin, 77, "77");
  EXPECT_EQ(ui.GetInt(Ctl::MainEvalBegin), 77);
}

TEST_P(UiContract, TextsReadBackExactly) {
  const std::string texts[] = {"", "Echo Check - Line Ok!", "Offset-Value [\xC2\xB5m]:\t32767",
                               "K-VOR-MZ-37\n1024-pixel;  7.8\xC2\xB5m pixel-pitch",
                               "  leading and trailing blanks  "};
  for (Ctl ctl : ControlsOfKind({Kind::Text, Kind::TextBox, Kind::Combo})) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    // A field with a length limit keeps the beginning of a longer text.
    const auto limit = static_cast<std::size_t>(TextLimitOf(ctl));
    for (const std::string& t : texts) {
      ui.SetText(ctl, t);
      EXPECT_EQ(ui.GetText(ctl), limit > 0 ? test::Utf8Prefix(t, limit) : t);
    }
    ui.SetInt(ctl, -42);
    if (InfoOf(ctl).kind == Kind::Text) {
      EXPECT_EQ(ui.GetText(ctl), "-42");
      EXPECT_EQ(ui.GetInt(ctl), -42);
    }
  }
}

TEST_P(UiContract, SwitchesAndLightsHoldOnOrOff) {
  for (Ctl ctl : ControlsOfKind({Kind::Toggle, Kind::Radio, Kind::Check, Kind::Led})) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    ui.SetInt(ctl, 1);
    EXPECT_EQ(ui.GetInt(ctl), 1);
    ui.SetInt(ctl, 0);
    EXPECT_EQ(ui.GetInt(ctl), 0);
  }
  // The program decides which radio button is on: setting one leaves the others as they are.
  ui.SetInt(Ctl::MainRam, 1);
  ui.SetInt(Ctl::MainEeprom, 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainRam), 1);
}

// ---- rings ---------------------------------------------------------------------------------

// A ring holds every value a parameter can have, also one it has no item for (a sensor's
// evaluation mode 3 on a model that lists only 0 to 2), and shows that value as its number.
TEST_P(UiContract, RingsKeepEveryValue) {
  for (Ctl ctl : ControlsOfKind({Kind::Ring})) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    const int items = ui.ItemCount(ctl);
    std::vector<int> values = {-1, 3, 4, 5, 7, 999, 65535};
    for (int v : values) {
      ui.SetInt(ctl, v);
      EXPECT_EQ(ui.GetInt(ctl), v);
      EXPECT_EQ(ui.ItemCount(ctl), items);
      bool hasItem = false;
      for (int i = 0; i < items; ++i) {
        if (ui.ItemLabel(ctl, i) == ui.GetText(ctl)) hasItem = true;
      }
      if (!hasItem) {
        EXPECT_EQ(ui.GetText(ctl), std::to_string(v));
      }
    }
  }
}

TEST_P(UiContract, ARingKeepsItsValueWhileItsItemsAreReplaced) {
  ui.SetInt(Ctl::Para1EvalMode, 4);
  ui.ClearItems(Ctl::Para1EvalMode);
  EXPECT_EQ(ui.ItemCount(Ctl::Para1EvalMode), 0);
  EXPECT_EQ(ui.GetInt(Ctl::Para1EvalMode), 4);
  ui.AddItem(Ctl::Para1EvalMode, "LEFT-EDGE", 0);
  ui.AddItem(Ctl::Para1EvalMode, "RIGHT-EDGE", 1);
  ui.AddItem(Ctl::Para1EvalMode, "WIDTH", 2);
  EXPECT_EQ(ui.ItemCount(Ctl::Para1EvalMode), 3);
  EXPECT_EQ(ui.GetInt(Ctl::Para1EvalMode), 4);
  EXPECT_EQ(ui.GetText(Ctl::Para1EvalMode), "4");

  ui.SetInt(Ctl::Para1EvalMode, 2);
  EXPECT_EQ(ui.GetText(Ctl::Para1EvalMode), "WIDTH");
  ui.SetItemLabel(Ctl::Para1EvalMode, 2, "PEAK-TO-PEAK");
  EXPECT_EQ(ui.GetText(Ctl::Para1EvalMode), "PEAK-TO-PEAK");
  EXPECT_EQ(ui.ItemLabel(Ctl::Para1EvalMode, 2), "PEAK-TO-PEAK");
  EXPECT_EQ(ui.ItemLabel(Ctl::Para1EvalMode, 3), "");
  ui.DeleteItemsFrom(Ctl::Para1EvalMode, 1);
  EXPECT_EQ(ui.ItemCount(Ctl::Para1EvalMode), 1);
  EXPECT_EQ(ui.GetInt(Ctl::Para1EvalMode), 2);
  ui.SetText(Ctl::Para1EvalMode, "LEFT-EDGE");  // a ring's text chooses its item
  EXPECT_EQ(ui.GetInt(Ctl::Para1EvalMode), 0);
}

TEST_P(UiContract, ARingWithNoValueYetTakesItsFirstItem) {
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), ui.ItemCount(Ctl::Para1Average) > 0 ? 1 : 0);
  EXPECT_EQ(ui.GetText(Ctl::Para1Average), "1");
}

// ---- looks and state -----------------------------------------------------------------------

TEST_P(UiContract, DimmingAndVisibilityAreEachControlsOwn) {
  for (const ControlInfo& info : kControls) {
    SCOPED_TRACE(std::string(info.name));
    ui.SetDimmed(info.ctl, true);
    EXPECT_TRUE(ui.IsDimmed(info.ctl));
    ui.SetDimmed(info.ctl, false);
    EXPECT_FALSE(ui.IsDimmed(info.ctl));
    ui.SetVisible(info.ctl, false);
    EXPECT_FALSE(ui.IsVisible(info.ctl));
    ui.SetVisible(info.ctl, true);
    EXPECT_TRUE(ui.IsVisible(info.ctl));
  }
}

// A faded live value keeps what it shows, its colour and its dimming; fading twice or clearing an
// unfaded control changes nothing.
TEST_P(UiContract, StaleValuesFadeWithoutLosingWhatTheyHold) {
  for (Ctl ctl : kLiveValueControls) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    ui.SetDimmed(ctl, true);
    if (InfoOf(ctl).kind != Kind::Graph) ui.SetInt(ctl, 1);
    ui.SetStale(ctl, true);
    ui.SetStale(ctl, true);
    EXPECT_TRUE(ui.IsStale(ctl));
    EXPECT_TRUE(ui.IsDimmed(ctl));
    if (InfoOf(ctl).kind != Kind::Graph) {
      EXPECT_EQ(ui.GetInt(ctl), 1);
    }
    ui.SetStale(ctl, false);
    ui.SetStale(ctl, false);
    EXPECT_FALSE(ui.IsStale(ctl));
    EXPECT_TRUE(ui.IsDimmed(ctl));
    ui.SetDimmed(ctl, false);
  }
  EXPECT_FALSE(ui.IsStale(Ctl::MainStatusLine));
}

// A mark (an edit not yet sent) stands beside all else a control holds: its value, dimming,
// fading and visibility stay as they are, it outlasts the control being hidden, new values and
// the operator's own changes (the program clears it, not the widget), and marking twice or
// clearing an unmarked control changes nothing.
TEST_P(UiContract, MarksStandBesideEverythingElseAControlHolds) {
  for (Ctl ctl : ControlsOfKind({Kind::Ring, Kind::Numeric, Kind::Slider, Kind::Check})) {
    SCOPED_TRACE(std::string(InfoOf(ctl).name));
    EXPECT_FALSE(ui.IsMarked(ctl));
    ui.SetInt(ctl, 1);
    ui.SetDimmed(ctl, true);
    ui.SetMarked(ctl, true);
    ui.SetMarked(ctl, true);
    EXPECT_TRUE(ui.IsMarked(ctl));
    EXPECT_EQ(ui.GetInt(ctl), 1);
    EXPECT_TRUE(ui.IsDimmed(ctl));
    EXPECT_FALSE(ui.IsStale(ctl));
    ui.SetVisible(ctl, false);
    EXPECT_TRUE(ui.IsMarked(ctl));
    ui.SetVisible(ctl, true);
    ui.SetInt(ctl, 0);
    EXPECT_TRUE(ui.IsMarked(ctl));
    EXPECT_TRUE(ui.IsVisible(ctl));
    ui.SetMarked(ctl, false);
    ui.SetMarked(ctl, false);
    EXPECT_FALSE(ui.IsMarked(ctl));
    EXPECT_EQ(ui.GetInt(ctl), 0);
    EXPECT_TRUE(ui.IsDimmed(ctl));
    ui.SetDimmed(ctl, false);
  }
  ui.SetMarked(Ctl::Para1Average, true);
  op.Choose(Ctl::Para1Average, 8);
  EXPECT_EQ(ui.GetInt(Ctl::Para1Average), 8);
  EXPECT_TRUE(ui.IsMarked(Ctl::Para1Average));
  op.Enter(Ctl::MainEvalBegin, 77, "77");
  EXPECT_FALSE(ui.IsMarked(Ctl::MainEvalBegin));
}

// ---- the operator's actions ----------------------------------------------------------------

TEST_P(UiContract, ClicksRaiseTheEventsOfTheirControlKind) {
  EXPECT_EQ(op.Taken(), Events{});
  op.Click(Ctl::MainRun);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::MainRun, Event::LeftClick}, {Ctl::MainRun, Event::Commit}}));

  ui.SetInt(Ctl::MainZoom, 0);
  op.Click(Ctl::MainZoom);
  EXPECT_EQ(op.Taken(),
            (Events{{Ctl::MainZoom, Event::LeftClick}, {Ctl::MainZoom, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainZoom), 1);

  ui.SetInt(Ctl::MainFile, 0);
  op.Click(Ctl::MainFile);
  EXPECT_EQ(op.Taken(),
            (Events{{Ctl::MainFile, Event::LeftClick}, {Ctl::MainFile, Event::ValueChanged}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainFile), 1);

  ui.SetInt(Ctl::CalibWriteInfo, 0);
  op.Click(Ctl::CalibWriteInfo);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::CalibWriteInfo, Event::LeftClick},
                                {Ctl::CalibWriteInfo, Event::ValueChanged},
                                {Ctl::CalibWriteInfo, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::CalibWriteInfo), 1);
}

TEST_P(UiContract, ADimmedControlTakesNoClickButItsHelp) {
  ui.SetDimmed(Ctl::MainRun, true);
  op.Click(Ctl::MainRun);
  op.PressKey(Ctl::MainRun);
  EXPECT_EQ(op.Taken(), Events{});
  op.RightClick(Ctl::MainRun);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::MainRun, Event::RightClick}}));
}

TEST_P(UiContract, KeysAndRightClicks) {
  op.PressKey(Ctl::MainStop);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::MainStop, Event::KeyPress}}));

  // Space on a tab button: a key press, then the button's click, without a mouse press.
  ui.SetInt(Ctl::MainTabPara2, 0);
  op.PressSpace(Ctl::MainTabPara2);
  EXPECT_EQ(op.Taken(),
            (Events{{Ctl::MainTabPara2, Event::KeyPress}, {Ctl::MainTabPara2, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainTabPara2), 1);

  op.RightDoubleClick(Ctl::CalibTitle);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::CalibTitle, Event::RightClick},
                                {Ctl::CalibTitle, Event::RightDoubleClick}}));
}

TEST_P(UiContract, ChoosingAnItemAndEnteringANumberCommit) {
  ui.SetInt(Ctl::Para1Polarity, 1);
  op.Choose(Ctl::Para1Polarity, 0);
  EXPECT_EQ(op.Taken(), (Events{{Ctl::Para1Polarity, Event::ValueChanged},
                                {Ctl::Para1Polarity, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::Para1Polarity), 0);

  ui.SetInt(Ctl::MainEvalEnd, 1024);
  op.Enter(Ctl::MainEvalEnd, 900, "900");
  EXPECT_EQ(op.Taken(),
            (Events{{Ctl::MainEvalEnd, Event::ValueChanged}, {Ctl::MainEvalEnd, Event::Commit}}));
  EXPECT_EQ(ui.GetInt(Ctl::MainEvalEnd), 900);
}

// A number typed into the connection dialog's port field reaches the program with every
// keystroke, before Enter: the device shown under it follows the typing.
TEST_P(UiContract, TypingAPortNumberChangesTheValueBeforeAnyCommit) {
  ui.SetInt(Ctl::ConnectComPort, 1);
  op.Type(Ctl::ConnectComPort, 34, "34");
  EXPECT_EQ(op.Taken(), (Events{{Ctl::ConnectComPort, Event::ValueChanged}}));
  EXPECT_EQ(ui.GetInt(Ctl::ConnectComPort), 34);
}

// A list keeps its rows exactly, is picked by value (none for a value it has no row for), and
// the operator's pick of another row is a value change and a commit; the program's are silent.
TEST_P(UiContract, AListIsPickedByValueAndTheOperatorsPickCommits) {
  for (Ctl list : ControlsOfKind({Kind::List})) {
    SCOPED_TRACE(std::string(InfoOf(list).name));
    const std::vector<std::pair<std::string, int>> rows = {
        {"COM3  /opt/kvor/ports/COM3 -> /dev/pts/4", 3},
        {"COM33  /dev/ttyUSB0  - FT232R USB UART, FTDI, S/N A10K, VID:PID 0403:6001", 33},
        {"COM97  /dev/serial/by-id/usb-\xc3\xa9 \"quoted\"", 97}};
    ui.ClearItems(list);
    for (const auto& [label, value] : rows) ui.AddItem(list, label, value);
    ASSERT_EQ(ui.ItemCount(list), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.ItemLabel(list, i), rows[i].first);
    EXPECT_EQ(ui.GetInt(list), 0) << "nothing picked yet";
    EXPECT_EQ(ui.GetText(list), "");

    ui.SetInt(list, 33);
    EXPECT_EQ(ui.GetInt(list), 33);
    EXPECT_EQ(ui.GetText(list), rows[1].first);
    ui.SetInt(list, 34);
    EXPECT_EQ(ui.GetInt(list), 0) << "no row for 34";
    ui.SetInt(list, 97);
    ui.DeleteItemsFrom(list, 2);
    EXPECT_EQ(ui.GetInt(list), 0) << "the picked row was cut";
    ui.SetInt(list, 3);
    ui.ClearItems(list);
    EXPECT_EQ(ui.GetInt(list), 0);
    for (const auto& [label, value] : rows) ui.AddItem(list, label, value);
    EXPECT_EQ(ui.GetInt(list), 0) << "new rows come unpicked";
    EXPECT_EQ(op.Taken(), Events{}) << "the program's changes raise nothing";

    op.Pick(list, 1);
    EXPECT_EQ(
        op.Taken(),
        (Events{{list, Event::LeftClick}, {list, Event::ValueChanged}, {list, Event::Commit}}));
    EXPECT_EQ(ui.GetInt(list), 33);
    op.Pick(list, 1);
    EXPECT_EQ(op.Taken(), (Events{{list, Event::LeftClick}})) << "the picked row again";
    ui.SetDimmed(list, true);
    op.Pick(list, 2);
    EXPECT_EQ(op.Taken(), Events{}) << "a dimmed list";
    EXPECT_EQ(ui.GetInt(list), 33);
    ui.SetDimmed(list, false);
  }
}

// ---- graphs ---------------------------------------------------------------------------------

// Run mode hands the whole history to the roll graph on every frame: the graph shows the newest
// samples of each trace, however often it is redrawn, and the y range it is given.
TEST_P(UiContract, AStripChartShowsTheNewestSamplesOfEachTrace) {
  std::vector<double> history(600);
  const Rgb colors[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
  for (int frame = 0; frame < 3; ++frame) {
    for (int k = 0; k < 100; ++k) {
      for (int t = 0; t < 6; ++t) history[k * 6 + t] = 1000 * t + k + frame;
    }
    ui.SetYRange(Graph::RollGraph, 300 + frame, 700);
    ui.PlotStripChart(Graph::RollGraph, history, 6, 101, colors);
  }
  for (int t = 0; t < 6; ++t) {
    const std::vector<double> trace = op.StripTrace(Graph::RollGraph, t);
    ASSERT_EQ(trace.size(), 100u);
    EXPECT_EQ(trace.front(), 1000 * t + 2);
    EXPECT_EQ(trace.back(), 1000 * t + 99 + 2);
  }
  EXPECT_EQ(op.YRange(Graph::RollGraph), (std::pair<double, double>{302, 700}));
}

// The display update deletes the LineGraph's plots and draws the shadow anew on every frame:
// only the newest is on show.
TEST_P(UiContract, DeletedPlotsAndRectanglesAreGone) {
  const double x[] = {1, 2, 3};
  for (int frame = 0; frame < 3; ++frame) {
    ui.DeletePlots(Graph::LineGraph);
    ui.PlotRectangle(Graph::LineGraph, 100 + frame, 0.25, 200, 1.0, kRed, kRed);
    ui.PlotXY(Graph::LineGraph, x, x, kRed, LineStyle::Solid);
  }
  EXPECT_EQ(op.ShownRectangles(Graph::LineGraph), 1);
  EXPECT_EQ(op.ShownPlots(Graph::LineGraph), 1);
  ui.DeletePlots(Graph::LineGraph);
  EXPECT_EQ(op.ShownRectangles(Graph::LineGraph), 0);
  EXPECT_EQ(op.ShownPlots(Graph::LineGraph), 0);
}

// A frame reaches the window as one readout: what the displays, lights, LineGraph and roll graph
// show afterwards is what it carried, on the fake as in the window.
Readout SampleReadout(std::span<const double> history, std::span<const Rgb> colors) {
  Readout r;
  Readout::Displays& d = r.displays.emplace();
  d.leftEdge = 300;
  d.rightEdge = 700;
  d.measuredValue = 500;
  d.measuredMm = 33.125;
  d.analogDecimals = 1;
  d.analog1 = 12.5;
  d.analog2 = 34.0;
  d.analog3 = -2.0;
  d.power = 432;
  d.linePixels = 1024;
  d.evalBegin = 10;
  d.evalEnd = 1000;
  d.position = 500;
  d.shadow = std::pair{300.0, 700.0};
  d.out0 = true;
  r.roll = Readout::Roll{.graph = Graph::RollGraph,
                         .yMin = 250,
                         .yMax = 750,
                         .history = history,
                         .traces = 6,
                         .pointsPerScreen = 101,
                         .traceColors = colors};
  r.tolerancesMm = std::pair{1.5, -0.25};
  r.toleranceFieldsDimmed = true;
  return r;
}

void ExpectReadoutValues(const Ui& ui) {
  EXPECT_EQ(ui.GetInt(Ctl::MainLeftEdge), 300);
  EXPECT_EQ(ui.GetInt(Ctl::MainRightEdge), 700);
  EXPECT_EQ(ui.GetInt(Ctl::MainMeasuredValue), 500);
  EXPECT_EQ(ui.GetReal(Ctl::MainMeasuredMm), 33.125);
  EXPECT_EQ(ui.GetReal(Ctl::MainAnalog1), 12.5);
  EXPECT_EQ(ui.GetReal(Ctl::MainAnalog2), 34.0);
  EXPECT_EQ(ui.GetReal(Ctl::MainAnalog3), -2.0);
  EXPECT_EQ(ui.GetInt(Ctl::Para2Power), 432);
  EXPECT_EQ(ui.GetReal(Ctl::MainUpperTolMm), 1.5);
  EXPECT_EQ(ui.GetReal(Ctl::MainLowerTolMm), -0.25);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut0), 1);
  EXPECT_EQ(ui.GetInt(Ctl::MainOut1), 0);
  EXPECT_TRUE(ui.IsDimmed(Ctl::Para1UpperTolPx));
  EXPECT_TRUE(ui.IsDimmed(Ctl::Para1LowerTolMm));
}

TEST_P(UiContract, AReadoutShowsEveryValueAndGraphItCarries) {
  std::vector<double> history(600);
  for (std::size_t i = 0; i < history.size(); ++i) history[i] = static_cast<double>(i);
  const Rgb colors[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
  ui.SetInt(Ctl::Para2Power, 7);
  ui.SetReal(Ctl::Para2IntegrationTime, 3.5);
  ui.ShowReadout(SampleReadout(history, colors));
  ExpectReadoutValues(ui);
  EXPECT_EQ(ui.GetReal(Ctl::Para2IntegrationTime), 3.5) << "no integration time in this readout";
  EXPECT_EQ(op.ShownRectangles(Graph::LineGraph), 1);
  EXPECT_EQ(op.YRange(Graph::RollGraph), (std::pair<double, double>{250, 750}));
  const std::vector<double> measured = op.StripTrace(Graph::RollGraph, 3);
  ASSERT_EQ(measured.size(), 100u);
  EXPECT_EQ(measured.back(), 599 - 2);
}

// The tool's in-memory Ui keeps a readout's values as the window does.
TEST(MemoryUiReadout, KeepsEveryValueTheWindowShows) {
  cli::MemoryUi memory;
  std::vector<double> history(600);
  const Rgb colors[] = {kDarkGreen, kDarkGreen, kBlack, kRed, kRed, kRed};
  memory.ShowReadout(SampleReadout(history, colors));
  ExpectReadoutValues(memory);
}

// ---- popups and pictures --------------------------------------------------------------------

TEST_P(UiContract, AMenuGivesTheItemClickedOrNothing) {
  const std::vector<std::string> items = {"first", "second", "", "third"};
  struct Case {
    std::optional<int> click;
    std::optional<int> chosen;
  };
  const Case cases[] = {{0, 0}, {3, 3}, {2, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click.value_or(-1));
    op.AnswerMenu(c.click);
    EXPECT_EQ(ui.MenuPopup(Ctl::MainExport, items, 1), c.chosen);
  }
}

TEST_P(UiContract, AGraphsPictureIsAPngOrAPdf) {
  const double values[] = {1, 2, 3, 4, 5, 6};
  const Rgb colors[] = {kRed, kBlack};
  ui.PlotStripChart(Graph::RollGraph, values, 2, 101, colors);
  const auto png = ui.RenderGraph(Graph::RollGraph, ImageFormat::Png, 200, 100, 2.0);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto pdf = ui.RenderGraph(Graph::RollGraph, ImageFormat::Pdf, 200, 100, 1.0);
  ASSERT_TRUE(pdf.has_value());
  EXPECT_EQ(pdf->substr(0, 5), "%PDF-");
}

// The window takes the size it is given, as far as the screen has room for it.
TEST_P(UiContract, TheWindowTakesItsSizeWithinTheScreen) {
  const auto [width, height] = op.Screen();
  ui.ResizePanel(Panel::Main, width / 2 + 10, height / 2 + 20);
  op.Taken();
  EXPECT_EQ(ui.PanelBounds(Panel::Main).width, width / 2 + 10);
  EXPECT_EQ(ui.PanelBounds(Panel::Main).height, height / 2 + 20);
  ui.ResizePanel(Panel::Main, width * 3, height + 1);
  op.Taken();
  EXPECT_EQ(ui.PanelBounds(Panel::Main).width, width);
  EXPECT_EQ(ui.PanelBounds(Panel::Main).height, height);
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, UiContract,
    ::testing::Values(Implementation{"FakeUi", [] { return std::unique_ptr<Side>(new FakeSide); }},
                      Implementation{"QtUi", [] { return std::unique_ptr<Side>(new QtSide); }}),
    [](const ::testing::TestParamInfo<Implementation>& info) { return info.param.name; });

}  // namespace
}  // namespace kvor::gui
