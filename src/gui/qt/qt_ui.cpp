#include "gui/qt/qt_ui.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gui/qt/led.h"
#include "qcustomplot.h"

namespace kvor::gui {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor ToColor(Rgb rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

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

bool IsHelpBox(Ctl ctl) {
  return ctl == Ctl::MainHelp1 || ctl == Ctl::MainHelp2 || ctl == Ctl::ConnectHelp;
}

// A help box is as large as its text, so every help reads completely and covers no more of the
// panel than it needs.
void FitHelpBox(QPlainTextEdit* box) {
  const QFontMetrics fm(box->font());
  const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  const int margins =
      2 * (box->frameWidth() + static_cast<int>(std::ceil(box->document()->documentMargin()))) + 6;
  box->resize(width + margins, static_cast<int>(lines.size()) * fm.lineSpacing() + margins);
}

// A real as the int the program reads from it: the fraction dropped, limited to the int range.
int AsInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(
      std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

bool IsRing(Ctl ctl) {
  return InfoOf(ctl).kind == Kind::Ring;
}

constexpr const char* kRectLayer = "rectangles";
constexpr const char* kCursorLayer = "cursors";
// Graphs are redrawn at most this often (a screen's rate)...
constexpr int kReplotIntervalMs = 16;
// ...and what changed after the last redraw is drawn at the latest this much later.
constexpr int kLateReplotMs = 50;

// The pen of a trace, set only when it differs: a QPen set anew costs an allocation.
void SetPenIfChanged(QCPGraph* g, const QColor& color, double width, Qt::PenStyle style) {
  const QPen& pen = g->pen();
  if (pen.color() == color && pen.widthF() == width && pen.style() == style) return;
  QPen p(color);
  p.setWidthF(width);
  p.setStyle(style);
  g->setPen(p);
}

// Replaces a graph's points. With as many points as before they are overwritten in place;
// keys that come unsorted are sorted, as setData would.
template <typename KeyAt, typename ValueAt>
void SetPoints(QCPGraph* g, int count, KeyAt keyAt, ValueAt valueAt) {
  const QSharedPointer<QCPGraphDataContainer> data = g->data();
  if (data->size() != count) {
    QVector<QCPGraphData> points(count);
    for (int i = 0; i < count; ++i) points[i] = QCPGraphData(keyAt(i), valueAt(i));
    data->set(points, false);
    return;
  }
  bool sorted = true;
  double previous = 0.0;
  auto it = data->begin();
  for (int i = 0; i < count; ++i, ++it) {
    it->key = keyAt(i);
    it->value = valueAt(i);
    if (i > 0 && it->key < previous) sorted = false;
    previous = it->key;
  }
  if (!sorted) data->sort();
}

}  // namespace

QtUi::QtUi(std::array<QWidget*, kPanelCount> panels, QObject* parent)
    : QObject(parent), panels_(panels) {
  for (const auto& info : kControls) {
    QWidget* panel = panels_[static_cast<int>(info.panel)];
    if (panel == nullptr) continue;
    const QString name = Q(info.name);
    QWidget* w = panel->objectName() == name ? panel : panel->findChild<QWidget*>(name);
    widgets_[static_cast<int>(info.ctl)] = w;
    if (w == nullptr) continue;
    controlOf_.insert(w, info.ctl);
    auto& companions = companions_[static_cast<int>(info.ctl)];
    for (QLabel* label : panel->findChildren<QLabel*>()) {
      if (label->buddy() == w || label->objectName() == name + QLatin1String("Unit")) {
        companions.push_back(label);
      }
    }
    // A control the form hides at start hides its labels too.
    if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden()) {
      for (QWidget* c : companions) c->hide();
    }
    if (info.kind == Kind::Slider) {
      QLabel* value = panel->findChild<QLabel*>(name + QLatin1String("Value"));
      sliderValues_[static_cast<int>(info.ctl)] = value;
      if (value != nullptr) companions.push_back(value);
      UpdateSliderValue(info.ctl);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && TextLimitOf(info.ctl) > 0) {
      edit->setMaxLength(TextLimitOf(info.ctl));
    }
    WireSignals(info.ctl, w);
  }
  // Every widget of a panel reports its mouse and key events here; the event filter finds the
  // control the widget belongs to (a spin box's line edit belongs to the spin box).
  for (QWidget* panel : panels_) {
    if (panel == nullptr) continue;
    panel->installEventFilter(this);
    for (QWidget* w : panel->findChildren<QWidget*>()) {
      if (!w->isWindow()) w->installEventFilter(this);
    }
  }
  for (int g = 0; g < kGraphCount; ++g) {
    QCustomPlot* plot = PlotOf(static_cast<Graph>(g));
    if (plot == nullptr) continue;
    // Rectangles lie under the traces, cursors above them.
    plot->addLayer(kRectLayer, plot->layer("main"), QCustomPlot::limBelow);
    plot->addLayer(kCursorLayer, plot->layer("main"), QCustomPlot::limAbove);
    plot->setPlottingHints(plot->plottingHints() | QCP::phFastPolylines);
  }
  replotTimer_ = new QTimer(this);
  replotTimer_->setSingleShot(true);
  connect(replotTimer_, &QTimer::timeout, this, [this] { OnReplotTick(); });
  RaiseOverlays();
}

QtUi::~QtUi() = default;

QWidget* QtUi::TopWindow() const {
  QWidget* main = MainPanel();
  return main != nullptr ? main->window() : nullptr;
}

QCustomPlot* QtUi::PlotOf(Graph graph) const {
  return qobject_cast<QCustomPlot*>(WidgetOf(CtlOf(graph)));
}

// ---- events ---------------------------------------------------------------------------------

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

// ---- values ---------------------------------------------------------------------------------

void QtUi::ShowNumber(QWidget* w, Ctl ctl, double value) {
  if (std::isnan(value)) value = 0.0;
  if (auto* s = qobject_cast<QSpinBox*>(w)) {
    const int shown = static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    if (shown < s->minimum()) s->setMinimum(shown);
    if (shown > s->maximum()) s->setMaximum(shown);
    s->setValue(shown);
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    if (value < d->minimum()) d->setMinimum(value);
    if (value > d->maximum()) d->setMaximum(value);
    d->setValue(value);
  } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
    const int shown = AsInt(std::round(value));
    if (shown < sl->minimum()) sl->setMinimum(shown);
    if (shown > sl->maximum()) sl->setMaximum(shown);
    sl->setValue(shown);
    UpdateSliderValue(ctl);
  }
}

void QtUi::DropOrphanItem(Ctl ctl) {
  bool& orphan = orphanItem_[static_cast<int>(ctl)];
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (!orphan || c == nullptr) return;
  orphan = false;
  c->removeItem(c->count() - 1);
}

void QtUi::SelectRingValue(Ctl ctl, int value) {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr) return;
  const QSignalBlocker block(c);
  ringValue_[static_cast<int>(ctl)] = value;
  const int items = ItemCount(ctl);
  for (int i = 0; i < items; ++i) {
    if (c->itemData(i).toInt() == value) {
      DropOrphanItem(ctl);
      c->setCurrentIndex(i);
      return;
    }
  }
  // A value the list has no item for (a sensor's evaluation mode 3, say) is shown on an item of
  // its own, so the ring neither loses it nor pretends to hold another.
  const QString label = QString::number(value);
  if (orphanItem_[static_cast<int>(ctl)]) {
    c->setItemText(c->count() - 1, label);
    c->setItemData(c->count() - 1, value);
  } else {
    c->addItem(label, value);
    orphanItem_[static_cast<int>(ctl)] = true;
  }
  c->setCurrentIndex(c->count() - 1);
}

void QtUi::SetInt(Ctl ctl, int value) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  const QSignalBlocker block(w);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setChecked(value != 0);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (IsRing(ctl)) {
      SelectRingValue(ctl, value);
    } else if (const int index = c->findData(value); index >= 0) {
      c->setCurrentIndex(index);
    }
  } else if (auto* led = qobject_cast<Led*>(w)) {
    led->SetOn(value != 0);
  } else if (qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
             qobject_cast<QAbstractSlider*>(w) != nullptr) {
    auto& held = held_[static_cast<int>(ctl)];
    if (held && *held == value) return;  // shown already (run mode sets most values unchanged)
    held = value;
    ShowNumber(w, ctl, value);
  } else {
    SetText(ctl, std::to_string(value));
  }
}

int QtUi::GetInt(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return 0;
  if (const auto& held = held_[static_cast<int>(ctl)]) return AsInt(*held);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return AsInt(d->value());
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) return sl->value();
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (const auto& value = ringValue_[static_cast<int>(ctl)]) return *value;
    if (c->currentIndex() < 0) return 0;
    const QVariant data = c->currentData();
    return data.isValid() ? data.toInt() : c->currentIndex();
  }
  if (auto* led = qobject_cast<Led*>(w)) return led->IsOn() ? 1 : 0;
  return AsInt(QString::fromStdString(GetText(ctl)).trimmed().toDouble());
}

void QtUi::SetReal(Ctl ctl, double value) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  if (qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
      qobject_cast<QAbstractSlider*>(w) != nullptr) {
    auto& held = held_[static_cast<int>(ctl)];
    if (held && (*held == value || (std::isnan(*held) && std::isnan(value)))) return;
    const QSignalBlocker block(w);
    held = value;
    ShowNumber(w, ctl, value);
  } else if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr) {
    SetText(ctl, QString::number(value).toStdString());
    held_[static_cast<int>(ctl)] = value;
  } else {
    SetInt(ctl, AsInt(value));
  }
}

double QtUi::GetReal(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return 0.0;
  if (const auto& held = held_[static_cast<int>(ctl)]) return *held;
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return d->value();
  if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr) {
    return QString::fromStdString(GetText(ctl)).trimmed().toDouble();
  }
  return GetInt(ctl);
}

void QtUi::SetText(Ctl ctl, std::string_view text) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  const QSignalBlocker block(w);
  const QString t = Q(text);
  Release(ctl);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() == t) return;
    e->setText(t);
    e->setCursorPosition(0);  // a long path shows its beginning
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text() != t) l->setText(t);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(t);
    if (IsHelpBox(ctl)) FitHelpBox(p);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) {
      const QSignalBlocker blockEdit(c->lineEdit());
      c->setEditText(t);
    } else if (const int index = c->findText(t); index >= 0 && index < ItemCount(ctl)) {
      SelectRingValue(ctl, c->itemData(index).toInt());
    }
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
             qobject_cast<QAbstractSlider*>(w) != nullptr) {
    const double value = t.trimmed().toDouble();
    held_[static_cast<int>(ctl)] = value;
    ShowNumber(w, ctl, value);
  }
}

std::string QtUi::GetText(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    text = e->text();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    text = l->text();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    text = p->toPlainText();
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    text = c->currentText();
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    text = b->text();
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    text = QString::number(s->value());
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    text = QString::number(d->value(), 'f', d->decimals());
  } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
    text = QString::number(sl->value());
  }
  return text.toStdString();
}

void QtUi::UpdateSliderValue(Ctl ctl) {
  QLabel* label = sliderValues_[static_cast<int>(ctl)];
  auto* slider = qobject_cast<QAbstractSlider*>(WidgetOf(ctl));
  if (label != nullptr && slider != nullptr) label->setText(QString::number(GetInt(ctl)));
}

// ---- state and place ------------------------------------------------------------------------

void QtUi::SetDimmed(Ctl ctl, bool dimmed) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  w->setEnabled(!dimmed);
  for (QWidget* c : companions_[static_cast<int>(ctl)]) c->setEnabled(!dimmed);
}

bool QtUi::IsDimmed(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  return w != nullptr && !w->isEnabled();
}

void QtUi::SetVisible(Ctl ctl, bool visible) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  w->setVisible(visible);
  for (QWidget* c : companions_[static_cast<int>(ctl)]) c->setVisible(visible);
  if (visible && IsHelpBox(ctl)) w->raise();
}

bool QtUi::IsVisible(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  return w != nullptr && !w->isHidden();
}

void QtUi::Move(Ctl ctl, int left, int top) {
  QWidget* w = WidgetOf(ctl);
  QWidget* main = MainPanel();
  if (w == nullptr || main == nullptr) return;
  QWidget* parent = w->parentWidget();
  const QPoint at = parent != nullptr && parent != main && main->isAncestorOf(parent)
                        ? parent->mapFrom(main, QPoint(left, top))
                        : QPoint(left, top);
  const QPoint delta = at - w->pos();
  w->move(at);
  for (QWidget* c : companions_[static_cast<int>(ctl)]) {
    if (c->parentWidget() == parent) c->move(c->pos() + delta);
  }
}

Rect QtUi::Bounds(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  QWidget* main = MainPanel();
  if (w == nullptr || main == nullptr) return {};
  const QPoint at = w == main || !main->isAncestorOf(w) ? w->pos() : w->mapTo(main, QPoint(0, 0));
  return {at.x(), at.y(), w->width(), w->height()};
}

// ---- looks ----------------------------------------------------------------------------------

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

void QtUi::SetDecimals(Ctl ctl, int places) {
  if (auto* d = qobject_cast<QDoubleSpinBox*>(WidgetOf(ctl))) {
    const int wanted = std::clamp(places, 0, 15);
    if (d->decimals() == wanted) return;
    const QSignalBlocker block(d);
    d->setDecimals(wanted);
  }
}

bool QtUi::LoadPicture(Ctl ctl, const std::filesystem::path& file) {
  auto* label = qobject_cast<QLabel*>(WidgetOf(ctl));
  if (label == nullptr) return false;
  const QPixmap picture(QString::fromStdU16String(file.u16string()));
  if (picture.isNull()) {
    label->clear();
    return false;
  }
  // A picture larger than its place is scaled down to fit; a smaller one keeps its size.
  if (picture.width() > label->width() || picture.height() > label->height()) {
    label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else {
    label->setPixmap(picture);
  }
  return true;
}

void QtUi::AddBannerText(const BannerText& text) {
  QWidget* main = MainPanel();
  if (main == nullptr) return;
  auto* label = new QLabel(Q(text.text), main);
  label->setObjectName(QStringLiteral("BannerText%1").arg(banner_.size() + 1));
  QFont f = QApplication::font();
  f.setPixelSize(std::max(1, text.pointSize));
  label->setFont(f);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, ToColor(text.color));
  p.setColor(QPalette::Window, ToColor(text.background));
  label->setPalette(p);
  label->setAutoFillBackground(true);
  label->setContentsMargins(1, 0, 1, 0);
  label->setToolTip(Q(text.secondText));
  label->adjustSize();
  label->move(text.left, text.top);
  label->show();
  banner_.push_back(label);
  RaiseOverlays();
}

// ---- ring items -----------------------------------------------------------------------------

void QtUi::ClearItems(Ctl ctl) {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr) return;
  const QSignalBlocker block(c);
  c->clear();
  orphanItem_[static_cast<int>(ctl)] = false;
  // A ring keeps its value while its items are replaced.
  if (IsRing(ctl)) {
    if (const auto value = ringValue_[static_cast<int>(ctl)]) SelectRingValue(ctl, *value);
  }
}

void QtUi::AddItem(Ctl ctl, std::string_view label, int value) {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr) return;
  const QSignalBlocker block(c);
  c->insertItem(ItemCount(ctl), Q(label), value);
  if (!IsRing(ctl)) return;
  auto& current = ringValue_[static_cast<int>(ctl)];
  if (!current) {
    current = value;  // the first item of a ring that holds no value yet
    c->setCurrentIndex(0);
  } else if (*current == value) {
    SelectRingValue(ctl, value);
  }
}

void QtUi::SetItemLabel(Ctl ctl, int index, std::string_view label) {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr || index < 0 || index >= ItemCount(ctl)) return;
  const QSignalBlocker block(c);
  c->setItemText(index, Q(label));
}

void QtUi::DeleteItemsFrom(Ctl ctl, int index) {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr || index < 0) return;
  const QSignalBlocker block(c);
  DropOrphanItem(ctl);
  while (c->count() > index) c->removeItem(c->count() - 1);
  if (IsRing(ctl)) {
    if (const auto value = ringValue_[static_cast<int>(ctl)]) SelectRingValue(ctl, *value);
  }
}

int QtUi::ItemCount(Ctl ctl) const {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr) return 0;
  return c->count() - (orphanItem_[static_cast<int>(ctl)] ? 1 : 0);
}

std::string QtUi::ItemLabel(Ctl ctl, int index) const {
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr || index < 0 || index >= ItemCount(ctl)) return {};
  return c->itemText(index).toStdString();
}

// ---- graphs ---------------------------------------------------------------------------------

void QtUi::Replot(Graph graph) {
  if (PlotOf(graph) == nullptr) return;
  ItemsOf(graph).dirty = true;
  ScheduleReplot();
}

// A redraw starts as soon as the program has handed over a frame and returns to the event loop,
// that is while run mode waits for its next reply, not in the middle of taking one in. Within a
// screen's interval of the last redraw the changes wait for the next frame, or for a late redraw
// should none come.
void QtUi::ScheduleReplot() {
  if (!sinceReplot_.isValid() || sinceReplot_.elapsed() >= kReplotIntervalMs) {
    replotTimer_->start(0);
  } else if (!replotTimer_->isActive()) {
    replotTimer_->start(kLateReplotMs);
  }
}

// The line is the program's own between a reply and the next request: whatever is drawn there
// delays the request. So a tick that falls there waits for the request (RequestWritten), or for
// the late interval should none come (the loop has stopped, or the exchange was the last one).
void QtUi::OnReplotTick() {
  if (replyTaken_) {
    const qint64 left = kLateReplotMs - sinceReply_.elapsed();
    if (left > 0) {
      replotTimer_->start(static_cast<int>(left));
      return;
    }
  }
  ReplotDirty();
}

void QtUi::RequestWritten() {
  replyTaken_ = false;
  const bool dirty =
      std::any_of(graphs_.begin(), graphs_.end(), [](const GraphItems& g) { return g.dirty; });
  if (dirty) ScheduleReplot();
}

void QtUi::ReplyTaken() {
  replyTaken_ = true;
  sinceReply_.start();
}

void QtUi::ReplotDirty() {
  sinceReplot_.start();
  for (int g = 0; g < kGraphCount; ++g) {
    GraphItems& items = graphs_[g];
    if (!items.dirty) continue;
    items.dirty = false;
    if (QCustomPlot* plot = PlotOf(static_cast<Graph>(g))) {
      plot->replot(QCustomPlot::rpQueuedRefresh);
    }
  }
}

QCPGraph* QtUi::NewGraph(QCustomPlot* plot) {
  QCPGraph* g = plot->addGraph();
  g->setAntialiased(false);  // live traces: speed over smoothness
  return g;
}

void QtUi::DeletePlots(Graph graph) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  for (QCPGraph* g : items.plots) g->setVisible(false);
  items.plotsShown = 0;
  for (QCPGraph* g : items.strip) g->setVisible(false);
  for (QCPItemRect* r : items.rectangles) r->setVisible(false);
  items.rectanglesShown = 0;
  Replot(graph);
}

void QtUi::PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
                  LineStyle style) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  if (items.plotsShown == items.plots.size()) items.plots.push_back(NewGraph(plot));
  QCPGraph* g = items.plots[items.plotsShown++];
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  const bool dashed = style == LineStyle::Dashed;
  SetPenIfChanged(g, ToColor(color), dashed ? 1.0 : 1.5, dashed ? Qt::DashLine : Qt::SolidLine);
  SetPoints(
      g, n, [&](int i) { return x[i]; }, [&](int i) { return y[i]; });
  g->setVisible(true);
  Replot(graph);
}

void QtUi::PlotStripChart(Graph graph, std::span<const double> values, int traces,
                          int pointsPerScreen, std::span<const Rgb> traceColors) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || traces <= 0) return;
  GraphItems& items = ItemsOf(graph);
  while (static_cast<int>(items.strip.size()) < traces) items.strip.push_back(NewGraph(plot));
  // The screen holds pointsPerScreen - 1 samples; the newest sample is the last point.
  const int samples = static_cast<int>(values.size()) / traces;
  const int shown = std::min(samples, std::max(pointsPerScreen - 1, 1));
  const int first = samples - shown;
  for (int t = 0; t < static_cast<int>(items.strip.size()); ++t) {
    QCPGraph* g = items.strip[t];
    g->setVisible(t < traces);
    if (t >= traces) continue;
    const Rgb color = t < static_cast<int>(traceColors.size()) ? traceColors[t] : kBlack;
    SetPenIfChanged(g, ToColor(color), 1.5, Qt::SolidLine);
    SetPoints(
        g, shown, [](int k) { return static_cast<double>(k); },
        [&](int k) { return values[static_cast<std::size_t>(first + k) * traces + t]; });
  }
  const QCPRange range(0, std::max(pointsPerScreen - 1, 1));
  if (plot->xAxis->range() != range) plot->xAxis->setRange(range);
  Replot(graph);
}

void QtUi::PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame,
                         Rgb fill) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  if (items.rectanglesShown == items.rectangles.size()) {
    auto* created = new QCPItemRect(plot);
    created->setLayer(kRectLayer);
    items.rectangles.push_back(created);
  }
  QCPItemRect* r = items.rectangles[items.rectanglesShown++];
  r->topLeft->setCoords(std::min(x0, x1), std::max(y0, y1));
  r->bottomRight->setCoords(std::max(x0, x1), std::min(y0, y1));
  if (r->pen().color() != ToColor(frame)) r->setPen(QPen(ToColor(frame)));
  if (r->brush().color() != ToColor(fill) || r->brush().style() != Qt::SolidPattern) {
    r->setBrush(QBrush(ToColor(fill)));
  }
  r->setVisible(true);
  Replot(graph);
}

void QtUi::SetCursor(Graph graph, int cursor, double x, double /*y*/) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || cursor < 1 || cursor > 3) return;
  QCPItemStraightLine*& line = ItemsOf(graph).cursors[cursor - 1];
  if (line == nullptr) {
    line = new QCPItemStraightLine(plot);
    line->setObjectName(QStringLiteral("Cursor%1").arg(cursor));
    line->setLayer(kCursorLayer);
    // Cursor 1 is the teach value; 2 and 3 bound the evaluation window.
    QPen pen(cursor == 1 ? QColor(0, 0, 200) : QColor(200, 100, 0), 1.5);
    if (cursor != 1) pen.setStyle(Qt::DashLine);
    line->setPen(pen);
  }
  // A vertical line through x: the cursor's y is only where the original toolkit drew its
  // crosshair, so the line shows the position over the whole height.
  if (line->point1->coords().x() == x && line->point2->coords().x() == x) return;
  line->point1->setCoords(x, 0.0);
  line->point2->setCoords(x, 1.0);
  Replot(graph);
}

void QtUi::SetXRange(Graph graph, double min, double max) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || plot->xAxis->range() == QCPRange(min, max)) return;
  plot->xAxis->setRange(min, max);
  Replot(graph);
}

void QtUi::SetYRange(Graph graph, double min, double max) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || plot->yAxis->range() == QCPRange(min, max)) return;
  plot->yAxis->setRange(min, max);
  Replot(graph);
}

// ---- panels ---------------------------------------------------------------------------------

void QtUi::RaiseOverlays() {
  // The connection popup lies above the tab panels, the help boxes above everything.
  if (QWidget* connect = PanelWidget(Panel::Connect)) connect->raise();
  for (Ctl box : {Ctl::MainHelp1, Ctl::MainHelp2}) {
    if (QWidget* w = WidgetOf(box)) w->raise();
  }
}

void QtUi::ShowPanel(Panel panel, bool visible) {
  QWidget* p = panel == Panel::Main ? TopWindow() : PanelWidget(panel);
  if (p == nullptr) return;
  p->setVisible(visible);
  if (visible && panel == Panel::Connect) RaiseOverlays();
}

bool QtUi::IsPanelVisible(Panel panel) const {
  QWidget* p = panel == Panel::Main ? TopWindow() : PanelWidget(panel);
  return p != nullptr && !p->isHidden();
}

void QtUi::MovePanel(Panel panel, int left, int top) {
  QWidget* p = panel == Panel::Main ? TopWindow() : PanelWidget(panel);
  if (p != nullptr) p->move(left, top);
}

Rect QtUi::PanelBounds(Panel panel) const {
  QWidget* p = panel == Panel::Main ? TopWindow() : PanelWidget(panel);
  if (p == nullptr) return {};
  return {p->x(), p->y(), p->width(), p->height()};
}

bool QtUi::IsMaximized() const {
  QWidget* top = TopWindow();
  return top != nullptr && (top->windowState() & Qt::WindowMaximized) != 0;
}

void QtUi::SetMaximized(bool maximized) {
  QWidget* top = TopWindow();
  if (top == nullptr) return;
  // Takes effect when the window is shown, or at once when it already is.
  top->setWindowState(maximized ? top->windowState() | Qt::WindowMaximized
                                : top->windowState() & ~Qt::WindowMaximized);
}

void QtUi::SetActiveControl(Ctl ctl) {
  if (QWidget* w = WidgetOf(ctl)) w->setFocus(Qt::OtherFocusReason);
}

// ---- popups ---------------------------------------------------------------------------------

void QtUi::MessagePopup(std::string_view title, std::string_view text) {
  QMessageBox::information(TopWindow(), Q(title), Q(text));
}

bool QtUi::ConfirmPopup(std::string_view title, std::string_view text) {
  return QMessageBox::question(TopWindow(), Q(title), Q(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtUi::FileSelectPopup(const FileSelectRequest& request) {
  QFileDialog dialog(TopWindow(), Q(request.title),
                     QString::fromStdU16String(request.startDirectory.u16string()));
  const QString filter = Q(request.filter);
  // "*.ini" -> "ini": the extension the file must have when it is restricted.
  const QString extension = filter.startsWith(QLatin1String("*.")) ? filter.mid(2) : QString();
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QString button = Q(request.buttonText);
  const bool load = button.compare(QLatin1String("Load"), Qt::CaseInsensitive) == 0 ||
                    button.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0;
  // The program asks its own overwrite question; the dialog only chooses.
  dialog.setAcceptMode(load ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(load ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.allowNewDirectory) dialog.setOption(QFileDialog::ReadOnly, true);
  if (!button.isEmpty()) dialog.setLabelText(QFileDialog::Accept, button);
  if (request.restrictExtension && !extension.isEmpty() && !extension.contains(QLatin1Char('*'))) {
    dialog.setDefaultSuffix(extension);
  }
  if (!request.defaultName.empty()) dialog.selectFile(Q(request.defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  QString chosen = dialog.selectedFiles().constFirst();
  if (request.restrictExtension && !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
      QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
    chosen += QLatin1Char('.') + extension;
  }
  return std::filesystem::path(chosen.toStdU16String());
}

void QtUi::Quit() {
  quitRequested_ = true;
  QApplication::quit();
}

}  // namespace kvor::gui
