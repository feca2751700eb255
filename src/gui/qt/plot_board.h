// The graphs of the window: what the program drew into each, and when they are redrawn. Whatever
// the program changes in a graph is redrawn at most at the screen's rate. The window's own
// redraws (numeric displays, lamps, colours, texts) keep the same pace: the window puts the
// changes on the screen at most once a screen's interval, in the line's shadow. Values that only
// the screen shows (the read-only displays, QtUi) are handed to their widgets at the tick, just
// before the redraw that shows them.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ui.h"

class QCustomPlot;
class QCPGraph;
class QCPItemRect;
class QCPItemStraightLine;
class QCPLayer;
class QTimer;
class QWidget;

namespace kvor::gui {

class PlotBoard : public QObject {
  Q_OBJECT
 public:
  // `plots` holds the plot widgets by Graph, nullptr where a graph does not exist.
  explicit PlotBoard(std::array<QCustomPlot*, kGraphCount> plots, QObject* parent = nullptr);

  QCustomPlot* PlotOf(Graph graph) const { return plots_[static_cast<int>(graph)]; }

  void DeletePlots(Graph graph);
  void PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
              LineStyle style);
  void PlotStripChart(Graph graph, std::span<const double> values, int traces, int pointsPerScreen,
                      std::span<const Rgb> traceColors);
  void PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame, Rgb fill);
  void SetCursor(Graph graph, int cursor, double x, double y);
  void SetXRange(Graph graph, double min, double max);
  void SetYRange(Graph graph, double min, double max);
  // The graph as a PNG or PDF file's bytes (Ui::RenderGraph).
  std::optional<std::string> Render(Graph graph, ImageFormat format, int width, int height,
                                    double scale);
  // A request has been written: a redraw held back since its reply may start now.
  void RequestWritten();
  // A reply has been taken in: until the next request is written, redraws wait.
  void ReplyTaken();
  // Paces the redraws of `window` (the main window) with the graphs'.
  void PaceWindow(QWidget* window);
  // Called at the tick before anything is redrawn: hands waiting values to their widgets, and
  // says whether there were any.
  void BeforeRedraw(std::function<bool()> show) { beforeRedraw_ = std::move(show); }
  // Something waits for the next tick (BeforeRedraw's values): the tick comes as for a graph.
  void RedrawSoon();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the program drew into a graph. Plots and rectangles are kept when the program deletes
  // them, hidden, and taken again by the next ones drawn: a graph redrawn on every frame costs no
  // allocation, and its data are updated in place while their size stays.
  struct GraphItems {
    std::array<QCPItemStraightLine*, 3> cursors{};
    std::vector<QCPItemRect*> rectangles;
    std::size_t rectanglesShown = 0;
    std::vector<QCPGraph*> plots;  // PlotXY
    std::size_t plotsShown = 0;
    std::vector<QCPGraph*> strip;  // PlotStripChart, one per trace
    std::uint8_t dirty = 0;        // the Parts to be redrawn at the next replot tick
    QCPLayer* live = nullptr;      // the layer of all of the above
  };
  // What of a graph changed: the axes (the whole graph), or only what the program drew.
  enum Part : std::uint8_t { kWhole = 1, kLive = 2 };

  // Marks the graph for the next replot tick.
  void Replot(Graph graph, std::uint8_t parts);
  // Starts the replot tick: at once when the last redraw is a screen's interval ago, else late.
  void ScheduleReplot();
  // The tick: redraws what is dirty, unless the line waits for the program's next request.
  void OnReplotTick();
  void ReplotDirty();
  // A redraw may start now: a screen's interval since the last, and not between a reply and the
  // next request (unless that has lasted the late interval).
  bool MayRedrawNow() const;
  bool AnythingToRedraw() const;
  QCPGraph* NewGraph(Graph graph);
  void KeepCursorsOnTop(Graph graph);
  GraphItems& ItemsOf(Graph graph) { return graphs_[static_cast<int>(graph)]; }

  std::array<QCustomPlot*, kGraphCount> plots_{};
  std::array<GraphItems, kGraphCount> graphs_{};
  QTimer* replotTimer_ = nullptr;
  QElapsedTimer sinceReplot_;
  bool replyTaken_ = false;  // and no request written since
  QElapsedTimer sinceReply_;
  QWidget* window_ = nullptr;
  bool windowHeld_ = false;     // the window has changes to put on the screen at the next tick
  bool releasing_ = false;      // the tick is letting them through
  bool valuesWaiting_ = false;  // RedrawSoon since the last tick
  bool passNext_ = false;       // the window's next request is the tick's own redraw
  std::function<bool()> beforeRedraw_;
};

}  // namespace kvor::gui
