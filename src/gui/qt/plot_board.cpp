#include "gui/qt/plot_board.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include "gui/qt/live_plot.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/qt_ui_helpers.h"
#include "qcustomplot.h"

namespace kvor::gui {

namespace {

// What the program draws (rectangles under the traces, cursors above them) lies on a layer of
// its own, drawn into a buffer of its own: a frame redraws that layer alone, and the axes, grid
// and labels stay as they were drawn until they change. The traces are clipped to the axis rect,
// so lying above the axes hides nothing of them.
constexpr const char* kLiveLayer = "live";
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

PlotBoard::PlotBoard(std::array<QCustomPlot*, kGraphCount> plots, QObject* parent)
    : QObject(parent), plots_(plots) {
  for (int g = 0; g < kGraphCount; ++g) {
    QCustomPlot* plot = plots_[g];
    if (plot == nullptr) continue;
    // The live layer on top, everything under it in one buffer: a paint puts two buffers on the
    // screen (the overlay layer, unused here, gives up the buffer of its own it has by default).
    QCPLayer* overlay = plot->layer("overlay");
    if (overlay != nullptr) overlay->setMode(QCPLayer::lmLogical);
    QCPLayer* top = plot->layer(plot->layerCount() - 1);
    plot->addLayer(kLiveLayer, top, QCustomPlot::limAbove);
    graphs_[g].live = plot->layer(kLiveLayer);
    graphs_[g].live->setMode(QCPLayer::lmBuffered);
    if (auto* live = qobject_cast<LivePlot*>(plot)) live->SetLiveLayer(graphs_[g].live);
    plot->setPlottingHints(plot->plottingHints() | QCP::phFastPolylines);
  }
  replotTimer_ = new QTimer(this);
  replotTimer_->setSingleShot(true);
  connect(replotTimer_, &QTimer::timeout, this, [this] { OnReplotTick(); });
}

void PlotBoard::PaceWindow(QWidget* window) {
  window_ = window;
  if (window_ != nullptr) window_->installEventFilter(this);
}

bool PlotBoard::MayRedrawNow() const {
  const bool interval = !sinceReplot_.isValid() || sinceReplot_.elapsed() >= kReplotIntervalMs;
  const bool shadow = !replyTaken_ || sinceReply_.elapsed() >= kLateReplotMs;
  return interval && shadow;
}

bool PlotBoard::AnythingToRedraw() const {
  return windowHeld_ || valuesWaiting_ ||
         std::any_of(graphs_.begin(), graphs_.end(),
                     [](const GraphItems& g) { return g.dirty != 0; });
}

// Qt asks the window to redraw what changed (one request for all changes since the last redraw).
// A request that comes too soon after the last redraw, or while the line is the program's own,
// is held, and the tick lets it through; until then Qt gathers further changes without asking
// again.
bool PlotBoard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
  if (releasing_ || passNext_ || MayRedrawNow()) {
    passNext_ = false;
    windowHeld_ = false;
    sinceReplot_.start();
    return false;
  }
  windowHeld_ = true;
  ScheduleReplot();
  return true;
}

void PlotBoard::RedrawSoon() {
  valuesWaiting_ = true;
  ScheduleReplot();
}

void PlotBoard::Replot(Graph graph, std::uint8_t parts) {
  if (PlotOf(graph) == nullptr) return;
  ItemsOf(graph).dirty |= parts;
  ScheduleReplot();
}

// A redraw starts as soon as the program has handed over a frame and returns to the event loop,
// that is while run mode waits for its next reply, not in the middle of taking one in. Within a
// screen's interval of the last redraw the changes wait for the next frame, or for a late redraw
// should none come.
void PlotBoard::ScheduleReplot() {
  if (!sinceReplot_.isValid() || sinceReplot_.elapsed() >= kReplotIntervalMs) {
    // A frame asks many times (every display, cursor and trace): a tick already due at once
    // stands, as starting a timer costs the event loop an allocation.
    if (!replotTimer_->isActive() || replotTimer_->remainingTime() > 0) replotTimer_->start(0);
  } else if (!replotTimer_->isActive()) {
    replotTimer_->start(kLateReplotMs);
  }
}

// The line is the program's own between a reply and the next request: whatever is drawn there
// delays the request. So a tick that falls there waits for the request (RequestWritten), or for
// the late interval should none come (the loop has stopped, or the exchange was the last one).
void PlotBoard::OnReplotTick() {
  if (replyTaken_) {
    const qint64 left = kLateReplotMs - sinceReply_.elapsed();
    if (left > 0) {
      replotTimer_->start(static_cast<int>(left));
      return;
    }
  }
  ReplotDirty();
}

void PlotBoard::RequestWritten() {
  replyTaken_ = false;
  if (AnythingToRedraw()) ScheduleReplot();
}

void PlotBoard::ReplyTaken() {
  replyTaken_ = true;
  sinceReply_.start();
}

void PlotBoard::ReplotDirty() {
  valuesWaiting_ = false;
  bool changed = beforeRedraw_ && beforeRedraw_();
  sinceReplot_.start();
  for (int g = 0; g < kGraphCount; ++g) {
    GraphItems& items = graphs_[g];
    const std::uint8_t dirty = items.dirty;
    if (dirty == 0) continue;
    items.dirty = 0;
    changed = true;
    QCustomPlot* plot = PlotOf(static_cast<Graph>(g));
    if (plot == nullptr) continue;
    if ((dirty & kWhole) != 0) {
      plot->replot(QCustomPlot::rpQueuedRefresh);
      continue;
    }
    // Only what the program draws changed; a layer whose buffer is not drawn yet replots the
    // whole graph by itself.
    if (auto* live = qobject_cast<LivePlot*>(plot)) {
      live->ReplotLive();
    } else {
      items.live->replot();
    }
  }
  if (windowHeld_ && window_ != nullptr) {
    // The request held back, asked again now; the window draws everything that changed since.
    QEvent request(QEvent::UpdateRequest);
    releasing_ = true;
    QCoreApplication::sendEvent(window_, &request);
    releasing_ = false;
  } else if (changed) {
    // What this tick changed asks the window for a redraw of its own, which is this tick's.
    passNext_ = true;
  }
}

QCPGraph* PlotBoard::NewGraph(Graph graph) {
  QCustomPlot* plot = PlotOf(graph);
  auto* live = qobject_cast<LivePlot*>(plot);
  QCPGraph* g = live != nullptr ? live->AddLiveGraph() : plot->addGraph();
  g->setAntialiased(false);  // live traces: speed over smoothness
  g->setLayer(ItemsOf(graph).live);
  KeepCursorsOnTop(graph);
  return g;
}

// A layer draws its children in the order they joined it.
void PlotBoard::KeepCursorsOnTop(Graph graph) {
  for (QCPItemStraightLine* line : ItemsOf(graph).cursors) {
    if (line != nullptr) line->setLayer(ItemsOf(graph).live);
  }
}

void PlotBoard::DeletePlots(Graph graph) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  // Deleted on every frame before the frame's plots are drawn: a graph with nothing on show is
  // not drawn again for it.
  bool shown = false;
  const auto hide = [&shown](QCPLayerable* item) {
    shown = shown || item->visible();
    item->setVisible(false);
  };
  for (QCPGraph* g : items.plots) hide(g);
  items.plotsShown = 0;
  for (QCPGraph* g : items.strip) hide(g);
  for (QCPItemRect* r : items.rectangles) hide(r);
  items.rectanglesShown = 0;
  if (shown) Replot(graph, kLive);
}

void PlotBoard::PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
                       LineStyle style) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  if (items.plotsShown == items.plots.size()) items.plots.push_back(NewGraph(graph));
  QCPGraph* g = items.plots[items.plotsShown++];
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  const bool dashed = style == LineStyle::Dashed;
  SetPenIfChanged(g, ToColor(color), dashed ? 1.0 : 1.5, dashed ? Qt::DashLine : Qt::SolidLine);
  SetPoints(
      g, n, [&](int i) { return x[i]; }, [&](int i) { return y[i]; });
  g->setVisible(true);
  Replot(graph, kLive);
}

void PlotBoard::PlotStripChart(Graph graph, std::span<const double> values, int traces,
                               int pointsPerScreen, std::span<const Rgb> traceColors) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || traces <= 0) return;
  GraphItems& items = ItemsOf(graph);
  while (static_cast<int>(items.strip.size()) < traces) items.strip.push_back(NewGraph(graph));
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
  const bool rescaled = plot->xAxis->range() != range;
  if (rescaled) plot->xAxis->setRange(range);
  Replot(graph, rescaled ? kWhole : kLive);
}

void PlotBoard::PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame,
                              Rgb fill) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr) return;
  GraphItems& items = ItemsOf(graph);
  if (items.rectanglesShown == items.rectangles.size()) {
    auto* created = new QCPItemRect(plot);
    created->setLayer(items.live);
    // The traces and cursors join the layer again behind it: the rectangle lies under them.
    for (QCPGraph* g : items.plots) g->setLayer(items.live);
    for (QCPGraph* g : items.strip) g->setLayer(items.live);
    KeepCursorsOnTop(graph);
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
  Replot(graph, kLive);
}

void PlotBoard::SetCursor(Graph graph, int cursor, double x, double /*y*/) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || cursor < 1 || cursor > 3) return;
  QCPItemStraightLine*& line = ItemsOf(graph).cursors[cursor - 1];
  if (line == nullptr) {
    line = new QCPItemStraightLine(plot);
    line->setObjectName(QStringLiteral("Cursor%1").arg(cursor));
    line->setLayer(ItemsOf(graph).live);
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
  Replot(graph, kLive);
}

void PlotBoard::SetXRange(Graph graph, double min, double max) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || plot->xAxis->range() == QCPRange(min, max)) return;
  plot->xAxis->setRange(min, max);
  Replot(graph, kWhole);
}

void PlotBoard::SetYRange(Graph graph, double min, double max) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || plot->yAxis->range() == QCPRange(min, max)) return;
  plot->yAxis->setRange(min, max);
  Replot(graph, kWhole);
}

// QCustomPlot's own PNG and PDF export draws the picture; it writes only to a named file and says
// no more than whether that worked, so it writes into a folder of our own and the program puts the
// bytes where the operator wants them, with its own error reporting.
std::optional<std::string> PlotBoard::Render(Graph graph, ImageFormat format, int width, int height,
                                             double scale) {
  QCustomPlot* plot = PlotOf(graph);
  if (plot == nullptr || width <= 0 || height <= 0) return std::nullopt;
  const QTemporaryDir folder;
  if (!folder.isValid()) return std::nullopt;
  const QString file = folder.filePath(QStringLiteral("graph"));
  bool saved = false;
  if (format == ImageFormat::Png) {
    // Live traces are drawn without antialiasing for speed; a picture is drawn smooth.
    const QCP::AntialiasedElements forced = plot->antialiasedElements();
    plot->setAntialiasedElements(QCP::aeAll);
    saved = plot->savePng(file, width, height, scale);
    plot->setAntialiasedElements(forced);
  } else {
    saved = plot->savePdf(file, width, height, QCP::epNoCosmetic, QApplication::applicationName());
  }
  QFile out(file);
  if (!saved || !out.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = out.readAll();
  if (bytes.isEmpty()) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// ---- QtUi's graphs are the board's ---------------------------------------------------------

void QtUi::DeletePlots(Graph graph) {
  plots_->DeletePlots(graph);
}

void QtUi::PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
                  LineStyle style) {
  plots_->PlotXY(graph, x, y, color, style);
}

void QtUi::PlotStripChart(Graph graph, std::span<const double> values, int traces,
                          int pointsPerScreen, std::span<const Rgb> traceColors) {
  plots_->PlotStripChart(graph, values, traces, pointsPerScreen, traceColors);
}

void QtUi::PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame,
                         Rgb fill) {
  plots_->PlotRectangle(graph, x0, y0, x1, y1, frame, fill);
}

void QtUi::SetCursor(Graph graph, int cursor, double x, double y) {
  plots_->SetCursor(graph, cursor, x, y);
}

void QtUi::SetXRange(Graph graph, double min, double max) {
  plots_->SetXRange(graph, min, max);
}

void QtUi::SetYRange(Graph graph, double min, double max) {
  plots_->SetYRange(graph, min, max);
}

std::optional<std::string> QtUi::RenderGraph(Graph graph, ImageFormat format, int width, int height,
                                             double scale) {
  return plots_->Render(graph, format, width, height, scale);
}

}  // namespace kvor::gui
