#include "gui/qt/qt_ui.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/readout.h"
#include "gui/qt/led.h"
#include "gui/qt/pick_list.h"
#include "gui/qt/plot_board.h"
#include "gui/qt/qt_ui_helpers.h"
#include "qcustomplot.h"
#include "wire/words.h"

namespace kvor::gui {

namespace {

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
  std::array<QCustomPlot*, kGraphCount> plots{};
  for (int g = 0; g < kGraphCount; ++g) {
    plots[g] = qobject_cast<QCustomPlot*>(WidgetOf(CtlOf(static_cast<Graph>(g))));
  }
  plots_ = new PlotBoard(plots, this);
  plots_->PaceWindow(TopWindow());
  plots_->BeforeRedraw([this] { return ShowWaiting(); });
  WireShortcuts();
  RaiseOverlays();
}

QtUi::~QtUi() = default;

QWidget* QtUi::TopWindow() const {
  QWidget* main = MainPanel();
  return main != nullptr ? main->window() : nullptr;
}

QCustomPlot* QtUi::PlotOf(Graph graph) const {
  return plots_->PlotOf(graph);
}

// ---- values ---------------------------------------------------------------------------------

namespace {

// A spin box's part of QtUi::ShowNumber; false for any other widget.
bool ShowInSpinBox(QWidget* w, double value) {
  if (std::isnan(value)) value = 0.0;
  if (auto* s = qobject_cast<QSpinBox*>(w)) {
    const int shown = wire::RoundedInt32(value);
    if (shown < s->minimum()) s->setMinimum(shown);
    if (shown > s->maximum()) s->setMaximum(shown);
    s->setValue(shown);
    return true;
  }
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    if (value < d->minimum()) d->setMinimum(value);
    if (value > d->maximum()) d->setMaximum(value);
    d->setValue(value);
    return true;
  }
  return false;
}

}  // namespace

void QtUi::ShowNumber(QWidget* w, Ctl ctl, double value) {
  if (ShowInSpinBox(w, value)) return;
  if (std::isnan(value)) value = 0.0;
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
    const int shown = wire::RoundedInt32(value);
    if (shown < sl->minimum()) sl->setMinimum(shown);
    if (shown > sl->maximum()) sl->setMaximum(shown);
    sl->setValue(shown);
    UpdateSliderValue(ctl);
  }
}

void QtUi::ShowWaitingOf(Ctl ctl) const {
  bool& waiting = waiting_[static_cast<int>(ctl)];
  if (!waiting) return;
  waiting = false;
  const auto& held = held_[static_cast<int>(ctl)];
  if (!held) return;  // the operator's own value since, or a text
  QWidget* w = WidgetOf(ctl);
  const QSignalBlocker block(w);
  ShowInSpinBox(w, *held);
}

bool QtUi::ShowWaiting() {
  const int count = waitingCount_;
  const bool attached = AccessibilityClientAttached();
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const Ctl ctl = waitingList_[i];
    // A hidden display (the analog ones of a layout without them) takes its value when it is
    // shown, painted or read.
    const QWidget* w = WidgetOf(ctl);
    if (!attached && waiting_[static_cast<int>(ctl)] && w != nullptr && !w->isVisible()) {
      waitingList_[kept++] = ctl;
      continue;
    }
    listed_[static_cast<int>(ctl)] = false;
    ShowWaitingOf(ctl);
  }
  waitingCount_ = kept;
  return count > kept;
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
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    pick_list::Pick(list, value);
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
    if (ShowsLater(w)) {
      ShowLater(ctl);
    } else {
      ShowNumber(w, ctl, value);
    }
  } else {
    SetText(ctl, std::to_string(value));
  }
}

int QtUi::GetInt(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return 0;
  if (const auto& held = held_[static_cast<int>(ctl)]) return wire::TruncatedInt32(*held);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return wire::TruncatedInt32(d->value());
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) return sl->value();
  if (auto* list = qobject_cast<QListWidget*>(w)) return pick_list::Value(list);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (const auto& value = ringValue_[static_cast<int>(ctl)]) return *value;
    if (c->currentIndex() < 0) return 0;
    const QVariant data = c->currentData();
    return data.isValid() ? data.toInt() : c->currentIndex();
  }
  if (auto* led = qobject_cast<Led*>(w)) return led->IsOn() ? 1 : 0;
  return wire::TruncatedInt32(QString::fromStdString(GetText(ctl)).trimmed().toDouble());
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
    if (ShowsLater(w)) {
      ShowLater(ctl);
    } else {
      ShowNumber(w, ctl, value);
    }
  } else if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr) {
    SetText(ctl, QString::number(value).toStdString());
    held_[static_cast<int>(ctl)] = value;
  } else {
    SetInt(ctl, wire::TruncatedInt32(value));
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
  ShowWaitingOf(ctl);  // the text the widget makes of the value
  QWidget* w = WidgetOf(ctl);
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    text = e->text();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    text = l->text();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    text = p->toPlainText();
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    text = pick_list::Text(list);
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

// ---- looks (the colours and fonts: qt_ui_looks.cpp) ----------------------------------------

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
  if (auto* list = qobject_cast<QListWidget*>(WidgetOf(ctl))) return pick_list::Clear(list);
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
  if (auto* l = qobject_cast<QListWidget*>(WidgetOf(ctl)))
    return pick_list::Add(l, Q(label), value);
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
  if (auto* l = qobject_cast<QListWidget*>(WidgetOf(ctl))) pick_list::SetLabel(l, index, Q(label));
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr || index < 0 || index >= ItemCount(ctl)) return;
  const QSignalBlocker block(c);
  c->setItemText(index, Q(label));
}

void QtUi::DeleteItemsFrom(Ctl ctl, int index) {
  if (auto* list = qobject_cast<QListWidget*>(WidgetOf(ctl))) pick_list::CutFrom(list, index);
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
  if (auto* list = qobject_cast<QListWidget*>(WidgetOf(ctl))) return list->count();
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr) return 0;
  return c->count() - (orphanItem_[static_cast<int>(ctl)] ? 1 : 0);
}

std::string QtUi::ItemLabel(Ctl ctl, int index) const {
  auto* l = qobject_cast<QListWidget*>(WidgetOf(ctl));
  if (l != nullptr && index >= 0 && index < l->count()) return l->item(index)->text().toStdString();
  auto* c = qobject_cast<QComboBox*>(WidgetOf(ctl));
  if (c == nullptr || index < 0 || index >= ItemCount(ctl)) return {};
  return c->itemText(index).toStdString();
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

void QtUi::ResizePanel(Panel panel, int width, int height) {
  QWidget* p = panel == Panel::Main ? TopWindow() : PanelWidget(panel);
  if (p == nullptr) return;
  if (panel == Panel::Main) {
    // The frame (title bar, borders) needs room too; before the window is shown it is none.
    if (const QScreen* screen = p->screen()) {
      const QSize room =
          screen->availableGeometry().size() - (p->frameGeometry().size() - p->size());
      width = std::min(width, room.width());
      height = std::min(height, room.height());
    }
  }
  p->resize(std::max(width, 1), std::max(height, 1));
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

void QtUi::ShowReadout(const Readout& readout) {
  ApplyReadout(*this, readout);
}

void QtUi::RequestWritten() {
  plots_->RequestWritten();
}

void QtUi::ReplyTaken() {
  plots_->ReplyTaken();
}

}  // namespace kvor::gui
