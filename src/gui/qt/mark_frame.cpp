#include "gui/qt/mark_frame.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace kvor::gui {

const QColor MarkFrame::kColor(0, 90, 255);

MarkFrame::MarkFrame(QWidget* control) : QWidget(control->parentWidget()), control_(control) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  control_->installEventFilter(this);
  connect(control_, &QObject::destroyed, this, &QObject::deleteLater);
  Follow();
}

bool MarkFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_.data()) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange:
        Follow();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MarkFrame::Follow() {
  if (control_.isNull()) return;
  setGeometry(control_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
  // Shown where the control is shown, whether or not its panel is on show just now.
  setVisible(!control_->isHidden());
  // Right above the control: over it, under whatever lay over it (a help box, the connection
  // popup).
  bool aboveControl = false;
  for (QObject* sibling : parentWidget()->children()) {
    if (sibling == control_) {
      aboveControl = true;
    } else if (auto* w = qobject_cast<QWidget*>(sibling);
               aboveControl && w != nullptr && w != this && !w->isWindow()) {
      stackUnder(w);
      return;
    }
  }
  raise();
}

void MarkFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(kColor);
  pen.setWidth(kWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double inset = kWidth / 2.0;
  painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace kvor::gui
