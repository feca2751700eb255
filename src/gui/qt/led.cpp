#include "gui/qt/led.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace kvor::gui {

Led::Led(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void Led::SetOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

// Set on every frame in run mode: drawn again only when the colour shown changes.
void Led::SetOnColor(const QColor& color) {
  if (onColor_ == color) return;
  onColor_ = color;
  if (on_) update();
}

void Led::SetOffColor(const QColor& color) {
  if (offColor_ == color) return;
  offColor_ = color;
  if (!on_) update();
}

void Led::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal d = std::min(width(), height()) - 2.0;
  const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
  QColor base = on_ ? onColor_ : offColor_;
  if (!isEnabled()) base = base.darker(150);
  // A light spot up left gives the lamp some depth; an off lamp stays dark but readable as a lamp.
  QRadialGradient glow(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.6);
  glow.setColorAt(0.0, on_ ? base.lighter(170) : base.lighter(130));
  glow.setColorAt(1.0, base);
  p.setBrush(glow);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.drawEllipse(r);
}

}  // namespace kvor::gui
