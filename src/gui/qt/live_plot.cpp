#include "gui/qt/live_plot.h"

#include <QPaintEvent>

#include <cmath>
#include <cstring>
#include <span>

namespace kvor::gui {

namespace {

// A layer draws into its buffer through a member only the plot may call; the layer's own replot
// would mark the whole graph for painting.
struct LayerDrawing : QCPLayer {
  static void Draw(QCPLayer* layer) { (layer->*&LayerDrawing::drawToPaintBuffer)(); }
};

// A drawing of a layer draws itself through members only its layer may call.
struct ChildDrawing : QCPLayerable {
  // The rectangle the layer clips the drawing to: its own, moved a pixel up.
  static QRect Clip(const QCPLayerable* child) {
    return (child->*&ChildDrawing::clipRect)().translated(0, -1);
  }
  // As QCPLayer::draw draws each of its drawings, within `within` only.
  static void Draw(QCPLayerable* child, QCPPainter* painter, const QRect& within) {
    painter->save();
    painter->setClipRect(Clip(child) & within);
    (child->*&ChildDrawing::applyDefaultAntialiasingHint)(painter);
    (child->*&ChildDrawing::draw)(painter);
    painter->restore();
  }
};

// The pixels a rectangle of points touches with a pen of `penWidth`, within `clip`; the whole
// clip for points off any sensible scale.
QRect Touched(const QPointF& a, const QPointF& b, double penWidth, const QRect& clip) {
  if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
      !std::isfinite(b.y())) {
    return clip;
  }
  const double margin = std::ceil(std::max(penWidth, 1.0)) + 2.0;
  const QRectF spanned = QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin);
  return (spanned & QRectF(clip)).toAlignedRect() & clip;
}

QRect DrawnBy(QCPLayerable* child, const QRect& clip) {
  if (auto* graph = qobject_cast<QCPGraph*>(child)) {
    // A line through the points; a fill or impulses reach the zero line, so the whole rectangle.
    if (graph->brush().style() != Qt::NoBrush || graph->lineStyle() == QCPGraph::lsImpulse ||
        !graph->scatterStyle().isNone() || graph->keyAxis() == nullptr ||
        graph->valueAxis() == nullptr) {
      return clip;
    }
    bool foundKeys = false;
    bool foundValues = false;
    const QCPRange keys = graph->data()->keyRange(foundKeys);
    const QCPRange values = graph->data()->valueRange(foundValues);
    if (!foundKeys || !foundValues) return {};
    return Touched(graph->coordsToPixels(keys.lower, values.lower),
                   graph->coordsToPixels(keys.upper, values.upper), graph->pen().widthF(), clip);
  }
  if (auto* rect = qobject_cast<QCPItemRect*>(child)) {
    return Touched(rect->topLeft->pixelPosition(), rect->bottomRight->pixelPosition(),
                   rect->pen().widthF(), clip);
  }
  if (auto* line = qobject_cast<QCPItemStraightLine*>(child)) {
    // Across the whole rectangle, upright or level; any other slant, the whole rectangle.
    const QPointF a = line->point1->pixelPosition();
    const QPointF b = line->point2->pixelPosition();
    if (a.x() == b.x())
      return Touched(QPointF(a.x(), clip.top()), QPointF(a.x(), clip.bottom()),
                     line->pen().widthF(), clip);
    if (a.y() == b.y())
      return Touched(QPointF(clip.left(), a.y()), QPointF(clip.right(), a.y()),
                     line->pen().widthF(), clip);
  }
  return clip;
}

}  // namespace

void LiveGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
  // The plot's own way to draw a line plot one segment at a time, and its painter's rounding of
  // lines that are not smoothed to whole pixels.
  const bool bySegments = mParentPlot != nullptr &&
                          mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) &&
                          painter->pen().style() == Qt::SolidLine && !painter->antialiasing() &&
                          !painter->modes().testFlag(QCPPainter::pmVectorized) &&
                          !painter->modes().testFlag(QCPPainter::pmNoCaching);
  if (!bySegments || painter->pen().color().alpha() == 0) {
    QCPGraph::drawLinePlot(painter, lines);
    return;
  }
  applyDefaultAntialiasingHint(painter);
  if (painter->antialiasing()) {  // the trace's own hint smooths it after all
    drawPolyline(painter, lines);
    return;
  }
  // A point off the scale breaks the line; a segment joins each point to the one before. Level
  // segments in a row at the same height are one line: a pen that ends its lines square or flat
  // covers the same pixels with one line as with the run of them (a trace that holds its value,
  // such as a tolerance, is one line instead of a hundred).
  const auto off = [](const QPointF& p) { return qIsNaN(p.x()) || qIsNaN(p.y()); };
  const Qt::PenCapStyle cap = painter->pen().capStyle();
  const bool joinLevel = cap == Qt::SquareCap || cap == Qt::FlatCap;
  const auto append = [&](const QLine& line) {
    if (joinLevel && !segments_.isEmpty() && line.dy() == 0 && line.dx() > 0) {
      QLine& last = segments_.last();
      if (last.dy() == 0 && last.dx() > 0 && last.p2() == line.p1()) {
        last.setP2(line.p2());
        return;
      }
    }
    segments_.append(line);
  };
  segments_.clear();
  const qsizetype count = lines.size();
  qsizetype i = 0;
  while (i < count && off(lines.at(i))) ++i;
  bool afterGap = false;
  for (++i; i < count; ++i) {
    if (off(lines.at(i))) {
      afterGap = true;
    } else if (afterGap) {
      afterGap = false;
    } else {
      append(QLineF(lines.at(i - 1), lines.at(i)).toLine());
    }
  }
  painter->drawLines(segments_);
}

QCPGraph* LivePlot::AddLiveGraph() {
  if (!composed_) return addGraph();
  auto* graph = new LiveGraph(xAxis, yAxis);
  graph->setName(QStringLiteral("Graph %1").arg(graphCount() - 1));
  return graph;
}

LivePlot::LivePlot(QWidget* parent) : QCustomPlot(parent) {
  // A replot draws every buffer anew (and only a replot draws those under the live layer), and
  // marks the whole graph for painting.
  connect(this, &QCustomPlot::afterReplot, this, [this] {
    baseStale_ = true;
    liveDrawn_ = rect();
    drawnKnown_ = false;
  });
}

void LivePlot::ReplotLive() {
  if (live_ == nullptr) return;
  if (!composed_ || live_->mode() != QCPLayer::lmBuffered || layer(layerCount() - 1) != live_ ||
      mPaintBuffers.size() != 2 || hasInvalidatedPaintBuffers()) {
    live_->replot();  // the whole graph, as its buffers are not all drawn (or plainly)
    return;
  }
  QCPAbstractPaintBuffer& buffer = *mPaintBuffers.last();
  const QRect changed = LiveChanged();
  if (!qFuzzyCompare(mBufferDevicePixelRatio, 1.0) || changed.contains(liveDrawn_)) {
    buffer.clear(Qt::transparent);
    LayerDrawing::Draw(live_);
    buffer.setInvalidated(false);
    update(changed);
    return;
  }
  // Where nothing changed the buffer holds what a redraw would draw there: only the changed
  // rectangle is cleared, and only the drawings that reach into it are drawn again, within it (a
  // drawing clipped tighter puts the same pixels inside the clip).
  if (changed.isEmpty()) return;
  QCPPainter* painter = buffer.startPainting();
  if (painter->isActive()) {
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(changed, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QList<QCPLayerable*>& children = live_->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
      QCPLayerable* child = children.at(i);
      if (child->realVisibility() && drawn_[i].rect.intersects(changed)) {
        ChildDrawing::Draw(child, painter, changed);
      }
    }
  }
  delete painter;
  buffer.donePainting();
  buffer.setInvalidated(false);
  update(changed);
}

namespace {

// The points of a trace, as they lie in its container.
std::span<const QCPGraphData> PointsOf(const QCPGraph& graph) {
  const QCPGraphDataContainer& data = *graph.data();
  if (data.isEmpty()) return {};
  return {&*data.constBegin(), static_cast<std::size_t>(data.size())};
}

}  // namespace

bool LivePlot::SameAsDrawn(Drawn& before, const QCPLayerable* child, const QRect& now) {
  bool same = before.child == child && before.rect == now;
  before.child = child;
  before.rect = now;
  const auto keep = [&same](auto& kept, const auto& value) {
    same = same && kept == value;
    kept = value;
  };
  if (const auto* r = qobject_cast<const QCPItemRect*>(child)) {
    keep(before.pen, r->pen());
    keep(before.brush, r->brush());
    return same;
  }
  if (const auto* line = qobject_cast<const QCPItemStraightLine*>(child)) {
    // A slanted line lies across its whole rectangle wherever it runs: its points tell.
    keep(before.pen, line->pen());
    keep(before.from, line->point1->pixelPosition());
    keep(before.to, line->point2->pixelPosition());
    return same;
  }
  const auto* graph = qobject_cast<const QCPGraph*>(child);
  if (graph == nullptr || graph->keyAxis() == nullptr || graph->valueAxis() == nullptr) {
    return false;
  }
  // A trace puts the same pixels where its points, its pen and its scales are the same (the
  // points compared bit for bit: a gap's NaN is the same gap).
  keep(before.pen, graph->pen());
  keep(before.brush, graph->brush());
  keep(before.lineStyle, static_cast<int>(graph->lineStyle()));
  keep(before.selected, graph->selected());
  keep(before.keys, graph->keyAxis()->range());
  keep(before.values, graph->valueAxis()->range());
  const std::span<const QCPGraphData> points = PointsOf(*graph);
  same = same && before.points.size() == points.size() &&
         (points.empty() ||
          std::memcmp(before.points.data(), points.data(), points.size_bytes()) == 0);
  before.points.assign(points.begin(), points.end());
  return same;
}

QRect LivePlot::LiveChanged() {
  const QList<QCPLayerable*>& children = live_->children();
  const bool sameChildren = drawnKnown_ && drawn_.size() == children.size();
  QRect changed;
  QRect drawn;
  if (!sameChildren) {
    changed = liveDrawn_;
    drawn_.resize(children.size());
  }
  for (qsizetype i = 0; i < children.size(); ++i) {
    QCPLayerable* child = children.at(i);
    QRect now;
    if (child->realVisibility()) now = DrawnBy(child, ChildDrawing::Clip(child));
    Drawn& before = drawn_[i];
    const QRect was = before.rect;
    if (!SameAsDrawn(before, child, now) || !sameChildren) changed |= was | now;
    drawn |= now;
  }
  drawnKnown_ = true;
  liveDrawn_ = drawn;
  return changed;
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
  for (const QCPLayerable* child : live_->children()) bounds |= ChildDrawing::Clip(child);
  return bounds;
}

}  // namespace kvor::gui
