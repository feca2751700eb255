// A graph of the window whose live layer (what the program draws on every frame, on top of
// everything else) is redrawn alone. The rest of the graph (background, grid, axes, labels) is
// composed once into an opaque picture whenever the whole graph is replotted; a paint copies that
// picture and lays the live layer over it, within the rectangle its drawings are clipped to. What
// reaches the screen is the same, pixel for pixel, as the plain graph's painting (the background,
// then every layer over it), which a paint falls back to whenever the shortcut does not hold.
#pragma once

#include <QImage>

#include <vector>

#include "qcustomplot.h"

namespace kvor::gui {

// A trace of the live layer. The plot draws a trace that is not smoothed as one line per segment,
// each its own call; the trace hands them to the painter in one call, which draws each line the
// same way.
class LiveGraph : public QCPGraph {
 public:
  LiveGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

 protected:
  void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

 private:
  mutable QVector<QLine> segments_;  // kept: a trace drawn on every frame costs no allocation
};

class LivePlot : public QCustomPlot {
  Q_OBJECT
 public:
  explicit LivePlot(QWidget* parent = nullptr);

  // The layer painted over the composed picture: the topmost, buffered one.
  void SetLiveLayer(QCPLayer* layer) { live_ = layer; }
  // Off: every paint is the plain graph's own, a redraw of the live layer paints the whole graph,
  // and every trace added after is a plain one (for comparing the two).
  void SetComposedPaint(bool on) { composed_ = on; }
  // Redraws the live layer alone (as QCPLayer::replot does), and of it only where its drawings
  // changed (LiveChanged), and marks only that for painting.
  void ReplotLive();
  // A trace for the live layer.
  QCPGraph* AddLiveGraph();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture and the live layer's rectangle may be used for this paint.
  bool ComposedPaintHolds();
  // The background and every buffer under the live layer's, as the plain painting puts them.
  void ComposeBase();
  // Where the live layer's drawings may lie: their clipping rectangles, as the layer clips each
  // one (its own rectangle moved a pixel up).
  QRect LiveBounds() const;
  // Where the live layer's drawings changed since its last redraw: where each drawing lay and
  // lies (the rectangle around its extent on the screen, with its pen and a margin for
  // smoothing, within its clipping rectangle), for a drawing whose place, pen, brush or
  // visibility changed, and for a trace also when its points, line style or scales did. One
  // rectangle, not a region: a paint clipped to a region blends span by span, across threads, and
  // costs more than the pixels it spares.
  QRect LiveChanged();

  // What a drawing of the live layer looked like at its last redraw.
  struct Drawn {
    const QCPLayerable* child = nullptr;
    QRect rect;
    QPen pen;
    QBrush brush;
    QPointF from;  // a straight line's points
    QPointF to;
    // A trace's own.
    int lineStyle = -1;
    bool selected = false;
    QCPRange keys;
    QCPRange values;
    std::vector<QCPGraphData> points;
  };
  // Whether `child`, drawn within `now`, looks as `before` recorded; records how it looks now.
  // Drawings other than rectangles, straight lines and traces always count as changed.
  static bool SameAsDrawn(Drawn& before, const QCPLayerable* child, const QRect& now);

  QCPLayer* live_ = nullptr;
  bool composed_ = true;
  bool baseStale_ = true;
  QImage base_;
  QBrush baseBrush_;
  QRect liveDrawn_;       // what the live layer's buffer holds, as of its last redraw
  QVector<Drawn> drawn_;  // the same by drawing, in the layer's order
  bool drawnKnown_ = false;
};

}  // namespace kvor::gui
