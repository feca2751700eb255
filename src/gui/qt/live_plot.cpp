#include "gui/qt/live_plot.h"

#include <QPaintEvent>

namespace kvor::gui {

LivePlot::LivePlot(QWidget* parent) : QCustomPlot(parent) {
  // A replot draws every buffer anew (and only a replot draws those under the live layer).
  connect(this, &QCustomPlot::afterReplot, this, [this] { baseStale_ = true; });
}

bool LivePlot::ComposedPaintHolds() {
  // The picture is opaque and covers the graph; it is composed at 32 bits a pixel, as the window
  // is painted on a screen of 24 or 32 bits (on any other the colours would round differently).
  const bool opaque = mBackgroundBrush.style() == Qt::SolidPattern &&
                      mBackgroundBrush.color().alpha() == 255 && mViewport == rect();
  return composed_ && live_ != nullptr && opaque && (depth() == 24 || depth() == 32) &&
         live_->mode() == QCPLayer::lmBuffered && layer(layerCount() - 1) == live_ &&
         mPaintBuffers.size() == 2 && !hasInvalidatedPaintBuffers() &&
         qFuzzyCompare(mBufferDevicePixelRatio, devicePixelRatioF());
}

void LivePlot::paintEvent(QPaintEvent* event) {
  if (!ComposedPaintHolds()) {
    baseStale_ = true;
    QCustomPlot::paintEvent(event);
    return;
  }
  if (baseStale_ || baseBrush_ != mBackgroundBrush) ComposeBase();
  QCPPainter painter(this);
  if (!painter.isActive()) return;
  painter.drawImage(QPoint(0, 0), base_);
  // Outside its drawings' rectangles the live layer's buffer is transparent: laying it there
  // would change no pixel.
  painter.setClipRect(LiveBounds(), Qt::IntersectClip);
  mPaintBuffers.last()->draw(&painter);
}

void LivePlot::ComposeBase() {
  const QCPAbstractPaintBuffer& under = *mPaintBuffers.first();
  const QSize pixels = under.size() * mBufferDevicePixelRatio;
  if (base_.size() != pixels) base_ = QImage(pixels, QImage::Format_RGB32);
  base_.setDevicePixelRatio(mBufferDevicePixelRatio);
  QCPPainter painter(&base_);
  painter.fillRect(mViewport, mBackgroundBrush);
  drawBackground(&painter);
  under.draw(&painter);
  baseBrush_ = mBackgroundBrush;
  baseStale_ = false;
}

QRect LivePlot::LiveBounds() const {
  QRect bounds;
  for (QCPLayerable* child : live_->children()) {
    QRect clip = rect();
    if (auto* item = qobject_cast<QCPAbstractItem*>(child)) {
      if (item->clipToAxisRect() && item->clipAxisRect() != nullptr) {
        clip = item->clipAxisRect()->rect();
      }
    } else if (auto* plottable = qobject_cast<QCPAbstractPlottable*>(child)) {
      if (plottable->keyAxis() != nullptr && plottable->valueAxis() != nullptr) {
        clip =
            plottable->keyAxis()->axisRect()->rect() & plottable->valueAxis()->axisRect()->rect();
      }
    }
    bounds |= clip.translated(0, -1);
  }
  return bounds;
}

}  // namespace kvor::gui
