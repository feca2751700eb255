#include "gui/qt/qt_ui.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace kvor::gui {

namespace {
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

QtUi::QtUi(std::array<QWidget*, kPanelCount> panels, QObject* parent)
    : QObject(parent), panels_(panels) {
  for (const auto& info : kControls) {
    QWidget* panel = panels_[static_cast<int>(info.panel)];
    if (panel == nullptr) continue;
    const QString name = Q(info.name);
    widgets_[static_cast<int>(info.ctl)] =
        panel->objectName() == name ? panel : panel->findChild<QWidget*>(name);
  }
}

QWidget* QtUi::MainWindow() const {
  QWidget* main = panels_[static_cast<int>(Panel::Main)];
  return main != nullptr ? main->window() : nullptr;
}

void QtUi::SetInt(Ctl ctl, int value) {
  QWidget* w = WidgetOf(ctl);
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setChecked(value != 0);
  else if (auto* s = qobject_cast<QSpinBox*>(w))
    s->setValue(value);
  else if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
    d->setValue(value);
  else if (auto* sl = qobject_cast<QAbstractSlider*>(w))
    sl->setValue(value);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setCurrentIndex(c->findData(value));
  else if (auto* lcd = qobject_cast<QLCDNumber*>(w))
    lcd->display(value);
  else if (w != nullptr)
    SetText(ctl, std::to_string(value));
}

int QtUi::GetInt(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return static_cast<int>(d->value());
  if (auto* sl = qobject_cast<QAbstractSlider*>(w)) return sl->value();
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    const QVariant data = c->currentData();
    return data.isValid() ? data.toInt() : c->currentIndex();
  }
  if (auto* lcd = qobject_cast<QLCDNumber*>(w)) return lcd->intValue();
  return QString::fromStdString(GetText(ctl)).toInt();
}

void QtUi::SetReal(Ctl ctl, double value) {
  QWidget* w = WidgetOf(ctl);
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
    d->setValue(value);
  else if (auto* lcd = qobject_cast<QLCDNumber*>(w))
    lcd->display(value);
  else
    SetInt(ctl, static_cast<int>(value));
}

double QtUi::GetReal(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return d->value();
  if (auto* lcd = qobject_cast<QLCDNumber*>(w)) return lcd->value();
  return GetInt(ctl);
}

void QtUi::SetText(Ctl ctl, std::string_view text) {
  QWidget* w = WidgetOf(ctl);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(Q(text));
  else if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(Q(text));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    p->setPlainText(Q(text));
  else if (auto* t = qobject_cast<QTextEdit*>(w))
    t->setPlainText(Q(text));
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setEditText(Q(text));
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(Q(text));
}

std::string QtUi::GetText(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(w))
    text = e->text();
  else if (auto* l = qobject_cast<QLabel*>(w))
    text = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    text = p->toPlainText();
  else if (auto* t = qobject_cast<QTextEdit*>(w))
    text = t->toPlainText();
  else if (auto* c = qobject_cast<QComboBox*>(w))
    text = c->currentText();
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    text = b->text();
  else if (auto* s = qobject_cast<QSpinBox*>(w))
    text = QString::number(s->value());
  return text.toStdString();
}

void QtUi::SetDimmed(Ctl ctl, bool dimmed) {
  if (QWidget* w = WidgetOf(ctl)) w->setEnabled(!dimmed);
}
bool QtUi::IsDimmed(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  return w != nullptr && !w->isEnabled();
}
void QtUi::SetVisible(Ctl ctl, bool visible) {
  if (QWidget* w = WidgetOf(ctl)) w->setVisible(visible);
}
bool QtUi::IsVisible(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  return w != nullptr && !w->isHidden();
}

void QtUi::Move(Ctl ctl, int left, int top) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr) return;
  QWidget* parent = w->parentWidget();
  QWidget* main = MainWindow();
  // Positions are given in main-window coordinates.
  const QPoint at = parent != nullptr && main != nullptr ? parent->mapFrom(main, QPoint(left, top))
                                                         : QPoint(left, top);
  w->move(at);
}

Rect QtUi::Bounds(Ctl ctl) const {
  QWidget* w = WidgetOf(ctl);
  QWidget* main = MainWindow();
  if (w == nullptr || main == nullptr) return {};
  const QPoint at = w->mapTo(main, QPoint(0, 0));
  return {at.x(), at.y(), w->width(), w->height()};
}

void QtUi::ShowPanel(Panel panel, bool visible) {
  if (QWidget* p = PanelWidget(panel)) p->setVisible(visible);
}
bool QtUi::IsPanelVisible(Panel panel) const {
  QWidget* p = PanelWidget(panel);
  return p != nullptr && !p->isHidden();
}

void QtUi::SetActiveControl(Ctl ctl) {
  if (QWidget* w = WidgetOf(ctl)) w->setFocus();
}

void QtUi::MessagePopup(std::string_view title, std::string_view text) {
  QMessageBox::information(MainWindow(), Q(title), Q(text));
}

bool QtUi::ConfirmPopup(std::string_view title, std::string_view text) {
  return QMessageBox::question(MainWindow(), Q(title), Q(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtUi::Quit() {
  QApplication::quit();
}

}  // namespace kvor::gui
