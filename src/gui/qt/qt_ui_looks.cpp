// The controls' looks: colours, fonts, decimal places, values that are no longer current (the
// control fades, its own colours and value untouched) and values not yet sent (a frame of their
// own around the control).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

#include "gui/qt/led.h"
#include "gui/qt/mark_frame.h"
#include "gui/qt/plot_board.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/qt_ui_helpers.h"
#include "qcustomplot.h"

namespace kvor::gui {

namespace {

// Faint enough to read as "not now", clear enough to still read the last value.
constexpr double kStaleOpacity = 0.35;

// Sets a colour for the active and inactive states; a dimmed control keeps the style's dimmed
// look, so the operator still sees that it is dimmed. A colour set again (every frame in run
// mode) changes nothing.
void SetPaletteColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  const QPalette& current = w->palette();
  if (current.color(QPalette::Active, role) == c && current.color(QPalette::Inactive, role) == c) {
    return;
  }
  QPalette p = current;
  p.setColor(QPalette::Active, role, c);
  p.setColor(QPalette::Inactive, role, c);
  w->setPalette(p);
}

}  // namespace

void QtUi::SetTextColor(Ctl ctl, Rgb color) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  const QColor c = ToColor(color);
  if (auto* led = qobject_cast<Led*>(w)) {
    led->SetOnColor(c);
  } else if (qobject_cast<QAbstractButton*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::ButtonText, c);
    SetPaletteColor(w, QPalette::WindowText, c);
  } else if (qobject_cast<QComboBox*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::ButtonText, c);
    SetPaletteColor(w, QPalette::Text, c);
  } else if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::WindowText, c);
  } else {
    SetPaletteColor(w, QPalette::Text, c);
  }
}

void QtUi::SetBackColor(Ctl ctl, Rgb color) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  const QColor c = ToColor(color);
  if (auto* led = qobject_cast<Led*>(w)) {
    led->SetOffColor(c);
  } else if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
    plot->setBackground(c);
    plot->replot(QCustomPlot::rpQueuedReplot);  // seldom: at start
  } else if (qobject_cast<QAbstractButton*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::Button, c);
  } else if (qobject_cast<QComboBox*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::Button, c);
    SetPaletteColor(w, QPalette::Base, c);
  } else if (qobject_cast<QLabel*>(w) != nullptr) {
    SetPaletteColor(w, QPalette::Window, c);
    w->setAutoFillBackground(true);
  } else if (qobject_cast<QFrame*>(w) != nullptr &&
             qobject_cast<QAbstractScrollArea*>(w) == nullptr) {
    // A decoration: its frame is drawn in the foreground colour.
    SetPaletteColor(w, QPalette::WindowText, c);
  } else {
    SetPaletteColor(w, QPalette::Base, c);
  }
}

void QtUi::SetBold(Ctl ctl, bool bold) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  QFont f = w->font();
  f.setBold(bold);
  w->setFont(f);
}

bool QtUi::AccessibilityClientAttached() const {
  return accessibilityAttached ? accessibilityAttached() : QAccessible::isActive();
}

bool QtUi::ShowsLater(QWidget* w) const {
  const auto* box = qobject_cast<QAbstractSpinBox*>(w);
  return box != nullptr && box->isReadOnly() && box->window()->isVisible() &&
         !AccessibilityClientAttached();
}

void QtUi::ShowLater(Ctl ctl) {
  const auto i = static_cast<int>(ctl);
  waiting_[i] = true;
  if (!listed_[i]) {
    listed_[i] = true;
    waitingList_[waitingCount_++] = ctl;
  }
  plots_->RedrawSoon();
}

void QtUi::SetDecimals(Ctl ctl, int places) {
  if (auto* d = qobject_cast<QDoubleSpinBox*>(WidgetOf(ctl))) {
    const int wanted = std::clamp(places, 0, 15);
    if (d->decimals() == wanted) return;
    const QSignalBlocker block(d);
    d->setDecimals(wanted);
  }
}

void QtUi::SetStale(Ctl ctl, bool stale) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr || IsStale(ctl) == stale) return;
  if (stale) {
    auto* fade = new QGraphicsOpacityEffect(w);
    fade->setOpacity(kStaleOpacity);
    w->setGraphicsEffect(fade);  // the widget owns it
  } else {
    w->setGraphicsEffect(nullptr);  // deletes the effect
  }
}

bool QtUi::IsStale(Ctl ctl) const {
  const QWidget* w = WidgetOf(ctl);
  return w != nullptr && qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) != nullptr;
}

void QtUi::SetMarked(Ctl ctl, bool marked) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr || w->parentWidget() == nullptr || IsMarked(ctl) == marked) return;
  QPointer<QWidget>& mark = marks_[static_cast<int>(ctl)];
  if (marked) {
    mark = new MarkFrame(w);  // the control's parent owns it
  } else {
    delete mark.data();
  }
}

bool QtUi::IsMarked(Ctl ctl) const {
  return !marks_[static_cast<int>(ctl)].isNull();
}

}  // namespace kvor::gui
