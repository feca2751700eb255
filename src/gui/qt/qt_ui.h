// The Ui seam on Qt widgets. Each control is the widget whose object name is the control's name;
// the panels are the six form widgets MainWindow builds. Setters never let a widget's change
// signals through: only what the operator does becomes an event, delivered to onEvent.
// qt_ui_input.cpp turns the operator's input into events; the graphs are the PlotBoard's.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui.h"

class QCustomPlot;
class QLabel;
class QMouseEvent;

namespace kvor::gui {

class PlotBoard;

class QtUi : public QObject, public Ui {
  Q_OBJECT
 public:
  // `panels` holds the panel widgets by Panel, nullptr where a panel does not exist. The main
  // panel's coordinates are the main-window coordinates of Move and Bounds.
  explicit QtUi(std::array<QWidget*, kPanelCount> panels, QObject* parent = nullptr);
  ~QtUi() override;

  // Receives every event the operator causes on a control (main.cpp: program::Dispatch).
  std::function<void(Ctl, Event)> onEvent;

  void SetInt(Ctl ctl, int value) override;
  int GetInt(Ctl ctl) const override;
  void SetReal(Ctl ctl, double value) override;
  double GetReal(Ctl ctl) const override;
  void SetText(Ctl ctl, std::string_view text) override;
  std::string GetText(Ctl ctl) const override;
  void SetDimmed(Ctl ctl, bool dimmed) override;
  bool IsDimmed(Ctl ctl) const override;
  void SetVisible(Ctl ctl, bool visible) override;
  bool IsVisible(Ctl ctl) const override;
  void Move(Ctl ctl, int left, int top) override;
  Rect Bounds(Ctl ctl) const override;

  // Colours: text and background of fields, labels and buttons; for a decoration the frame; for
  // an indicator light the on colour (text) and the off colour (background).
  void SetTextColor(Ctl ctl, Rgb color) override;
  void SetBackColor(Ctl ctl, Rgb color) override;
  void SetBold(Ctl ctl, bool bold) override;
  void SetDecimals(Ctl ctl, int places) override;
  void SetStale(Ctl ctl, bool stale) override;
  bool IsStale(Ctl ctl) const override;
  void SetMarked(Ctl ctl, bool marked) override;
  bool IsMarked(Ctl ctl) const override;
  bool LoadPicture(Ctl ctl, const std::filesystem::path& file) override;
  // The panel file's point sizes are taken as pixel heights, as the original toolkit drew them,
  // so the banner texts keep the spacing the branding gives them.
  void AddBannerText(const BannerText& text) override;

  void ClearItems(Ctl ctl) override;
  void AddItem(Ctl ctl, std::string_view label, int value) override;
  void SetItemLabel(Ctl ctl, int index, std::string_view label) override;
  void DeleteItemsFrom(Ctl ctl, int index) override;
  int ItemCount(Ctl ctl) const override;
  std::string ItemLabel(Ctl ctl, int index) const override;

  void DeletePlots(Graph graph) override;
  void PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
              LineStyle style) override;
  void PlotStripChart(Graph graph, std::span<const double> values, int traces, int pointsPerScreen,
                      std::span<const Rgb> traceColors) override;
  void PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame,
                     Rgb fill) override;
  void SetCursor(Graph graph, int cursor, double x, double y) override;
  void SetXRange(Graph graph, double min, double max) override;
  void SetYRange(Graph graph, double min, double max) override;
  std::optional<std::string> RenderGraph(Graph graph, ImageFormat format, int width, int height,
                                         double scale) override;

  void ShowPanel(Panel panel, bool visible) override;
  bool IsPanelVisible(Panel panel) const override;
  void MovePanel(Panel panel, int left, int top) override;
  Rect PanelBounds(Panel panel) const override;
  void ResizePanel(Panel panel, int width, int height) override;
  bool IsMaximized() const override;
  void SetMaximized(bool maximized) override;
  void SetActiveControl(Ctl ctl) override;

  void MessagePopup(std::string_view title, std::string_view text) override;
  bool ConfirmPopup(std::string_view title, std::string_view text) override;
  std::optional<std::filesystem::path> FileSelectPopup(const FileSelectRequest& request) override;
  std::optional<int> MenuPopup(Ctl anchor, const std::vector<std::string>& items,
                               int current) override;
  void Quit() override;
  // Every measurement frame enters the window here.
  void ShowReadout(const Readout& readout) override;
  void RequestWritten() override;
  void ReplyTaken() override;
  // Whether an accessibility client is attached (the platform says so; a test may stand in for
  // one): while one is, the displays take every value at once.
  std::function<bool()> accessibilityAttached;
  // The program asked to end, perhaps before the event loop ran (a close during start-up).
  bool QuitRequested() const { return quitRequested_; }

  QWidget* WidgetOf(Ctl ctl) const { return widgets_[static_cast<int>(ctl)]; }
  QWidget* PanelWidget(Panel panel) const { return panels_[static_cast<int>(panel)]; }
  QCustomPlot* PlotOf(Graph graph) const;
  // The texts AddBannerText created, oldest first.
  const std::vector<QLabel*>& BannerLabels() const { return banner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MainPanel() const { return panels_[static_cast<int>(Panel::Main)]; }
  QWidget* TopWindow() const;
  void WireSignals(Ctl ctl, QWidget* widget);
  // The main buttons' keyboard shortcuts, named in their tooltips.
  void WireShortcuts();
  void OnSpinChanged(Ctl ctl);
  void Emit(Ctl ctl, Event event);
  // A value change by the operator commits once the current input event is done, unless
  // editing-finished has committed it already.
  void CommitLater(Ctl ctl);
  void CommitPending(Ctl ctl);
  // The control a widget belongs to: itself or its nearest ancestor that is a control.
  bool ControlOf(QObject* object, Ctl* ctl) const;
  void UpdateSliderValue(Ctl ctl);
  // The operator changed the control: from now on it reads what the widget holds.
  void Release(Ctl ctl) { held_[static_cast<int>(ctl)].reset(); }
  // Shows `value` in a numeric widget, widening its range when the value lies outside it, so the
  // widget never clamps what the program shows.
  void ShowNumber(QWidget* w, Ctl ctl, double value);
  // A value for a read-only display reaches its widget at the next redraw, not at once: run mode
  // sets the displays on every frame, two or three times for each time the screen can show them,
  // and a spin box lays its text out anew for each value it takes. The program reads what it
  // wrote (held_) all the same. Not while an accessibility client is attached: what it reads of
  // a widget is always the last value.
  bool ShowsLater(QWidget* w) const;
  // accessibilityAttached's answer, or the platform's when no test stands in.
  bool AccessibilityClientAttached() const;
  void ShowLater(Ctl ctl);
  // Hands the waiting values to their widgets (all, or that of one control); true when any was.
  bool ShowWaiting();
  void ShowWaitingOf(Ctl ctl) const;
  // Rings: selects the item of `value`, or shows the value on an item of its own at the end of
  // the list when the ring has no item for it.
  void SelectRingValue(Ctl ctl, int value);
  void DropOrphanItem(Ctl ctl);
  void RaiseOverlays();

  std::array<QWidget*, kPanelCount> panels_{};
  std::array<QWidget*, kControlCount> widgets_{};
  std::array<QLabel*, kControlCount> sliderValues_{};
  // The frames of the marked controls (mark_frame), owned by the controls' parents.
  std::array<QPointer<QWidget>, kControlCount> marks_{};
  // What the program last wrote into a value control, kept exactly until the operator changes
  // the control: a widget may round (decimals) what it shows, the program reads back what it
  // wrote.
  std::array<std::optional<double>, kControlCount> held_{};
  // The controls whose held value their widget does not show yet (ShowsLater), in the order set.
  // A control stays listed until the tick, also when a read has handed its value over before.
  mutable std::array<bool, kControlCount> waiting_{};
  std::array<bool, kControlCount> listed_{};
  std::array<Ctl, kControlCount> waitingList_{};
  int waitingCount_ = 0;
  // The value of each ring, and whether its last item is one added only to show a value the
  // ring has no item for.
  std::array<std::optional<int>, kControlCount> ringValue_{};
  std::array<bool, kControlCount> orphanItem_{};
  // The operator is typing into a spin box: its value changes commit only on Enter or when the
  // field is left, not with every keystroke.
  QSet<int> typing_;
  // The labels that go with a control (caption, unit, a slider's value): they show, hide, dim
  // and move with it.
  std::array<std::vector<QWidget*>, kControlCount> companions_{};
  PlotBoard* plots_ = nullptr;
  QHash<QObject*, Ctl> controlOf_;
  QSet<int> pendingCommit_;
  // The widget whose left press is being handed to the program, and a release that came in the
  // meantime (a quick click while the callback processed events).
  QObject* pressing_ = nullptr;
  std::unique_ptr<QMouseEvent> heldRelease_;
  std::vector<QLabel*> banner_;
  bool quitRequested_ = false;
};

}  // namespace kvor::gui
