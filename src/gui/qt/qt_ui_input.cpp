// QtUi's input side: widget signals and the event filter become the program's events.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "gui/qt/qt_ui.h"
#include "gui/qt/qt_ui_helpers.h"

namespace kvor::gui {

namespace {

struct Shortcut {
  Ctl ctl;
  const char* keys;
};

// Function keys along the button row, Esc to stop, Ctrl and the tab's number for the panels.
// Export has Ctrl+E and F9: in a text field Ctrl+E moves to the end of the line, F9 works there.
constexpr Shortcut kShortcuts[] = {
    {Ctl::MainRun, "F5"},          {Ctl::MainStop, "Esc"},
    {Ctl::MainVideo, "F6"},        {Ctl::MainSend, "F7"},
    {Ctl::MainGet, "F8"},          {Ctl::MainTabPara1, "Ctrl+1"},
    {Ctl::MainTabPara2, "Ctrl+2"}, {Ctl::MainTabRecorder, "Ctrl+3"},
    {Ctl::MainTabCalib, "Ctrl+4"}, {Ctl::MainExport, "Ctrl+E"},
    {Ctl::MainExport, "F9"},
};

}  // namespace

void QtUi::WireShortcuts() {
  QWidget* top = TopWindow();
  if (top == nullptr) return;
  for (const Shortcut& s : kShortcuts) {
    auto* button = qobject_cast<QAbstractButton*>(WidgetOf(s.ctl));
    if (button == nullptr) continue;
    const QKeySequence keys(QString::fromLatin1(s.keys));
    const QString tip = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
    auto* shortcut = new QShortcut(keys, top);
    shortcut->setContext(Qt::WindowShortcut);
    // As a key on the focused button: the key press now, the commit from the event loop, and
    // neither for a button the operator could not press.
    const Ctl ctl = s.ctl;
    connect(shortcut, &QShortcut::activated, this, [this, ctl, button] {
      if (!button->isEnabled() || !button->isVisibleTo(button->window())) return;
      Emit(ctl, Event::KeyPress);
      QTimer::singleShot(0, this, [this, ctl, button] {
        if (button->isEnabled()) Emit(ctl, Event::Commit);
      });
    });
  }
}

void QtUi::Emit(Ctl ctl, Event event) {
  if (onEvent) onEvent(ctl, event);
}

void QtUi::CommitLater(Ctl ctl) {
  const int key = static_cast<int>(ctl);
  if (pendingCommit_.contains(key)) return;
  pendingCommit_.insert(key);
  QTimer::singleShot(0, this, [this, ctl] { CommitPending(ctl); });
}

void QtUi::CommitPending(Ctl ctl) {
  if (pendingCommit_.remove(static_cast<int>(ctl))) Emit(ctl, Event::Commit);
}

void QtUi::OnSpinChanged(Ctl ctl) {
  Release(ctl);
  Emit(ctl, Event::ValueChanged);
  // A step (arrow, wheel, Up and Down keys) commits at once; typed digits commit on Enter or when
  // the field is left, so a half-typed number never reaches the program as a commit.
  if (typing_.contains(static_cast<int>(ctl))) {
    pendingCommit_.insert(static_cast<int>(ctl));
  } else {
    CommitLater(ctl);
  }
}

void QtUi::WireSignals(Ctl ctl, QWidget* widget) {
  if (auto* b = qobject_cast<QPushButton*>(widget)) {
    // The press itself arrives as LeftClick through the event filter, before this commit. The
    // commit is queued: a callback that runs a loop (run mode, video mode, a connect) then runs
    // from the event loop and not inside the mouse event, where the windowing system would not
    // let the window repaint. A button dimmed meanwhile takes the click no more.
    connect(
        b, &QAbstractButton::clicked, this,
        [this, ctl, b] {
          if (b->isEnabled()) Emit(ctl, Event::Commit);
        },
        Qt::QueuedConnection);
  } else if (auto* r = qobject_cast<QRadioButton*>(widget)) {
    connect(r, &QAbstractButton::clicked, this, [this, ctl] { Emit(ctl, Event::ValueChanged); });
  } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
    connect(c, &QAbstractButton::clicked, this, [this, ctl] {
      Emit(ctl, Event::ValueChanged);
      Emit(ctl, Event::Commit);
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, ctl, combo] {
      if (IsRing(ctl) && combo->currentIndex() >= 0) {
        ringValue_[static_cast<int>(ctl)] = combo->currentData().toInt();
      }
      Emit(ctl, Event::ValueChanged);
    });
    connect(combo, &QComboBox::activated, this, [this, ctl] { Emit(ctl, Event::Commit); });
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    // A row picked by a click or the arrow keys; the setters pick without a signal.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, ctl, list] {
      if (list->selectedItems().isEmpty()) return;
      Emit(ctl, Event::ValueChanged);
      Emit(ctl, Event::Commit);
    });
  } else if (auto* s = qobject_cast<QSpinBox*>(widget)) {
    connect(s, &QSpinBox::valueChanged, this, [this, ctl] { OnSpinChanged(ctl); });
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(widget)) {
    connect(d, &QDoubleSpinBox::valueChanged, this, [this, ctl] { OnSpinChanged(ctl); });
  } else if (auto* sl = qobject_cast<QSlider*>(widget)) {
    connect(sl, &QSlider::valueChanged, this, [this, ctl, sl] {
      Release(ctl);
      UpdateSliderValue(ctl);
      Emit(ctl, Event::ValueChanged);
      if (!sl->isSliderDown()) CommitLater(ctl);  // a click on the groove, a key, the wheel
    });
    connect(sl, &QSlider::sliderReleased, this, [this, ctl] { Emit(ctl, Event::Commit); });
  } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
    connect(e, &QLineEdit::textEdited, this, [this, ctl] {
      Release(ctl);
      Emit(ctl, Event::ValueChanged);
    });
    connect(e, &QLineEdit::editingFinished, this, [this, ctl, e] {
      // Enter commits; leaving the field commits only what the operator changed.
      if (e->hasFocus() || e->isModified()) {
        e->setModified(false);
        Emit(ctl, Event::Commit);
      }
    });
  }
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    connect(spin, &QAbstractSpinBox::editingFinished, this, [this, ctl, spin] {
      // Enter commits even an unchanged value; leaving the field commits a change only.
      typing_.remove(static_cast<int>(ctl));
      const bool enter = spin->hasFocus();
      if (pendingCommit_.remove(static_cast<int>(ctl)) || enter) Emit(ctl, Event::Commit);
    });
  }
}

bool QtUi::ControlOf(QObject* object, Ctl* ctl) const {
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    const auto it = controlOf_.constFind(o);
    if (it != controlOf_.constEnd()) {
      *ctl = it.value();
      return true;
    }
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
  }
  return false;
}

bool QtUi::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Paint || type == QEvent::Show) {
    // A display painted before the tick (a picture taken of it), or shown, shows its last value.
    Ctl ctl{};
    if (waitingCount_ > 0 && ControlOf(watched, &ctl)) ShowWaitingOf(ctl);
    return false;
  }
  if (type == QEvent::MouseButtonRelease && pressing_ != nullptr && watched == pressing_ &&
      heldRelease_ == nullptr) {
    // The left-click callback is still running (it may process events): the button has not
    // seen its press yet, so it must not see the release before it.
    heldRelease_.reset(static_cast<QMouseEvent*>(event->clone()));
    return true;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::KeyPress && type != QEvent::ContextMenu) {
    return false;
  }
  Ctl ctl{};
  if (!ControlOf(watched, &ctl)) return false;
  if (type == QEvent::ContextMenu) return true;  // right clicks are the program's (help)

  QWidget* control = WidgetOf(ctl);
  if (type == QEvent::KeyPress) {
    if (qobject_cast<QAbstractButton*>(control) != nullptr && control->isEnabled()) {
      Emit(ctl, Event::KeyPress);
    } else if (qobject_cast<QAbstractSpinBox*>(control) != nullptr) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool step = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                        key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
      const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint());
      if (editing && !step) typing_.insert(static_cast<int>(ctl));
    }
    return false;
  }

  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() == Qt::RightButton) {
    // Dimmed controls show their help too; the event stops here so no parent sees it.
    Emit(ctl, type == QEvent::MouseButtonDblClick ? Event::RightDoubleClick : Event::RightClick);
    return true;
  }
  if (mouse->button() == Qt::LeftButton && control->isEnabled()) {
    pressing_ = watched;
    Emit(ctl, Event::LeftClick);
    pressing_ = nullptr;
    // A release that came during the callback follows the press, as the operator made them.
    if (heldRelease_ != nullptr) QCoreApplication::postEvent(watched, heldRelease_.release());
    // A help box only closes; it has nothing to select.
    return IsHelpBox(ctl);
  }
  return false;
}

}  // namespace kvor::gui
