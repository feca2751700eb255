// A user interface kept in memory: every control's value, text, looks, dimming, visibility, place
// and items, what the graphs were asked to draw, the history of the status line, and popups
// answered from a script. Popups are modal, as the real dialogs are: while one is open the event
// pump runs (serial handlers and scheduled actions fire) and the window takes no operator action.
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/event_pump.h"
#include "app/ui.h"

namespace kvor::test {

// The first `chars` characters of a UTF-8 text (a field's length limit counts characters).
std::string_view Utf8Prefix(std::string_view text, std::size_t chars);

class FakeUi : public gui::Ui {
 public:
  struct Item {
    std::string label;
    int value = 0;
  };
  struct ControlState {
    int intValue = 0;
    double realValue = 0.0;
    std::string text;
    bool dimmed = false;
    bool visible = true;
    bool stale = false;
    bool marked = false;
    gui::Rect bounds{};
    gui::Rgb textColor = gui::kBlack;
    gui::Rgb backColor = gui::kWhite;
    bool bold = false;
    int decimals = -1;
    bool valueSet = false;  // a ring's value was set (or taken from its first item)
    std::vector<Item> items;
    int picked = -1;                // a list's picked item, -1 for none
    std::filesystem::path picture;  // empty: no picture
  };
  struct Plot {
    std::vector<double> x;
    std::vector<double> y;
    gui::Rgb color = 0;
    gui::LineStyle style = gui::LineStyle::Solid;
  };
  struct Rectangle {
    double x0, y0, x1, y1;
    gui::Rgb frame, fill;
  };
  struct Cursor {
    double x = 0.0;
    double y = 0.0;
    bool set = false;
  };
  struct GraphState {
    std::vector<Plot> plots;
    std::vector<Rectangle> rectangles;
    std::vector<double> strip;  // the last strip chart drawn
    int stripTraces = 0;
    int stripPointsPerScreen = 0;
    std::vector<gui::Rgb> traceColors;
    std::array<Cursor, 4> cursors{};  // 1..3 used
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int deletes = 0;
    int draws = 0;            // plots, strips and rectangles drawn since the start
    int drawsAfterReply = 0;  // of those, drawn between a reply and the next request
  };
  struct Popup {
    std::string kind;  // "message", "confirm", "file" or "menu"
    std::string title;
    std::string text;
    gui::FileSelectRequest request;
    std::vector<std::string> items;  // a menu's items
    int current = -1;                // the item a menu opened on
  };
  // A picture of a graph the program asked for.
  struct Render {
    gui::Graph graph;
    gui::ImageFormat format;
    int width, height;
    double scale;
  };

  // How long the operator takes to answer a popup, unless the script says otherwise.
  static constexpr double kAnswerSeconds = 0.3;

  FakeUi();

  // The pump an open popup runs, as a modal dialog runs the event loop until it is answered.
  // Without one a popup answers at once.
  void SetPump(app::EventPump* pump) { pump_ = pump; }
  // The screen's area for windows, which the main panel's size stays within.
  void SetAvailableScreen(int width, int height) { screen_ = {0, 0, width, height}; }

  // The operator's actions, carried out as the real widgets carry them out: the control changes
  // as the widget would, and the events QtUi raises for the action go to onEvent, in the same
  // order. A dimmed control takes no left click, key or entry; right clicks reach it. While a
  // popup is open no action reaches the window.
  std::function<void(gui::Ctl, gui::Event)> onEvent;
  void Click(gui::Ctl ctl);          // the left mouse button pressed and released on it
  void PressKey(gui::Ctl ctl);       // a key (not Space) while the control has the focus
  void PressSpace(gui::Ctl button);  // Space on a button: a key press, then a click
  void RightClick(gui::Ctl ctl);
  void RightDoubleClick(gui::Ctl ctl);
  void Choose(gui::Ctl ring, int value);       // picks the item of that value from the keyboard
  void Enter(gui::Ctl numeric, double value);  // types the value and presses Enter
  // Types the value into a number field without pressing Enter: the value changes, no commit.
  void Type(gui::Ctl numeric, double value);
  // Picks a list's item by its index, as a click on its row does (the press, then the pick's
  // events; only the press for the picked one).
  void Pick(gui::Ctl list, int index);

  void SetInt(gui::Ctl ctl, int value) override;
  int GetInt(gui::Ctl ctl) const override;
  void SetReal(gui::Ctl ctl, double value) override;
  double GetReal(gui::Ctl ctl) const override;
  void SetText(gui::Ctl ctl, std::string_view text) override;
  std::string GetText(gui::Ctl ctl) const override;
  void SetDimmed(gui::Ctl ctl, bool dimmed) override;
  bool IsDimmed(gui::Ctl ctl) const override;
  void SetStale(gui::Ctl ctl, bool stale) override;
  bool IsStale(gui::Ctl ctl) const override;
  void SetMarked(gui::Ctl ctl, bool marked) override;
  bool IsMarked(gui::Ctl ctl) const override;
  void SetVisible(gui::Ctl ctl, bool visible) override;
  bool IsVisible(gui::Ctl ctl) const override;
  void Move(gui::Ctl ctl, int left, int top) override;
  gui::Rect Bounds(gui::Ctl ctl) const override;
  void SetTextColor(gui::Ctl ctl, gui::Rgb color) override;
  void SetBackColor(gui::Ctl ctl, gui::Rgb color) override;
  void SetBold(gui::Ctl ctl, bool bold) override;
  void SetDecimals(gui::Ctl ctl, int places) override;
  bool LoadPicture(gui::Ctl ctl, const std::filesystem::path& file) override;
  void AddBannerText(const gui::BannerText& text) override;
  void ClearItems(gui::Ctl ctl) override;
  void AddItem(gui::Ctl ctl, std::string_view label, int value) override;
  void SetItemLabel(gui::Ctl ctl, int index, std::string_view label) override;
  void DeleteItemsFrom(gui::Ctl ctl, int index) override;
  int ItemCount(gui::Ctl ctl) const override;
  std::string ItemLabel(gui::Ctl ctl, int index) const override;
  void DeletePlots(gui::Graph graph) override;
  void PlotXY(gui::Graph graph, std::span<const double> x, std::span<const double> y,
              gui::Rgb color, gui::LineStyle style) override;
  void PlotStripChart(gui::Graph graph, std::span<const double> values, int traces,
                      int pointsPerScreen, std::span<const gui::Rgb> traceColors) override;
  void PlotRectangle(gui::Graph graph, double x0, double y0, double x1, double y1, gui::Rgb frame,
                     gui::Rgb fill) override;
  void SetCursor(gui::Graph graph, int cursor, double x, double y) override;
  void SetXRange(gui::Graph graph, double min, double max) override;
  void SetYRange(gui::Graph graph, double min, double max) override;
  // A file of the format's kind that names what the graph holds (its plots and strip chart), as
  // the window draws it; nothing when a failure is scripted.
  std::optional<std::string> RenderGraph(gui::Graph graph, gui::ImageFormat format, int width,
                                         int height, double scale) override;
  void ShowPanel(gui::Panel panel, bool visible) override;
  bool IsPanelVisible(gui::Panel panel) const override;
  void MovePanel(gui::Panel panel, int left, int top) override;
  gui::Rect PanelBounds(gui::Panel panel) const override;
  void ResizePanel(gui::Panel panel, int width, int height) override;
  bool IsMaximized() const override { return maximized_; }
  void SetMaximized(bool maximized) override { maximized_ = maximized; }
  void SetActiveControl(gui::Ctl ctl) override;
  void MessagePopup(std::string_view title, std::string_view text) override;
  bool ConfirmPopup(std::string_view title, std::string_view text) override;
  std::optional<std::filesystem::path> FileSelectPopup(
      const gui::FileSelectRequest& request) override;
  // The scripted choice; a separator or an index past the items chooses nothing, as a click
  // beside the items of a menu.
  std::optional<int> MenuPopup(gui::Ctl anchor, const std::vector<std::string>& items,
                               int current) override;
  void Quit() override;
  // Kept as the real window keeps it: each value in its control, each graph call recorded.
  void ShowReadout(const gui::Readout& readout) override;
  // How many readouts were shown.
  int Readouts() const { return readouts_; }
  void RequestWritten() override { replyTaken_ = false; }
  void ReplyTaken() override { replyTaken_ = true; }

  ControlState& State(gui::Ctl ctl) { return controls_[static_cast<int>(ctl)]; }
  const ControlState& State(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)]; }
  GraphState& GraphOf(gui::Graph graph) { return graphs_[static_cast<int>(graph)]; }
  // Every text the status line has shown, oldest first.
  const std::vector<std::string>& StatusHistory() const { return statusHistory_; }
  std::string StatusLine() const { return GetText(gui::Ctl::MainStatusLine); }
  const std::vector<Popup>& Popups() const { return popups_; }
  const std::vector<gui::BannerText>& BannerTexts() const { return banner_; }
  // The next confirm popup is answered `yes` or no after `seconds` (no script: no).
  void AnswerNextConfirm(bool yes, double seconds = kAnswerSeconds) {
    confirmAnswers_.push_back({yes, seconds});
  }
  // The next file dialog returns `path` (nothing: cancelled) after `seconds`.
  void AnswerNextFileSelect(std::optional<std::filesystem::path> path,
                            double seconds = kAnswerSeconds) {
    fileAnswers_.push_back({std::move(path), seconds});
  }
  // The next menu chooses item `index` (nothing: closed with Esc) after `seconds`.
  void AnswerNextMenu(std::optional<int> index, double seconds = kAnswerSeconds) {
    menuAnswers_.push_back({index, seconds});
  }
  // The next picture cannot be made.
  void FailNextRender() { failRender_ = true; }
  const std::vector<Render>& Renders() const { return renders_; }
  bool PopupOpen() const { return openPopups_ > 0; }
  bool QuitCalled() const { return quit_; }
  gui::Ctl ActiveControl() const { return active_; }

 private:
  // A list's value and text after its pick or its items changed.
  void ShowPick(ControlState& s);
  void Emit(gui::Ctl ctl, gui::Event event) {
    if (onEvent) onEvent(ctl, event);
  }
  // What a click does to the control once the press has been taken.
  void Activate(gui::Ctl ctl);
  // Keeps a popup open for `seconds`, running the pump meanwhile.
  void KeepOpen(double seconds);

  struct ConfirmAnswer {
    bool yes;
    double seconds;
  };
  struct FileAnswer {
    std::optional<std::filesystem::path> path;
    double seconds;
  };

  std::array<ControlState, gui::kControlCount> controls_{};
  std::array<GraphState, gui::kGraphCount> graphs_{};
  std::array<bool, gui::kPanelCount> panels_{};
  std::array<gui::Rect, gui::kPanelCount> panelBounds_{};
  std::vector<std::string> statusHistory_;
  std::vector<Popup> popups_;
  std::vector<gui::BannerText> banner_;
  std::deque<ConfirmAnswer> confirmAnswers_;
  std::deque<FileAnswer> fileAnswers_;
  struct MenuAnswer {
    std::optional<int> index;
    double seconds;
  };
  std::deque<MenuAnswer> menuAnswers_;
  std::vector<Render> renders_;
  bool failRender_ = false;
  app::EventPump* pump_ = nullptr;
  int openPopups_ = 0;
  gui::Ctl active_{};
  bool quit_ = false;
  bool maximized_ = false;
  gui::Rect screen_{0, 0, 1920, 1040};
  bool replyTaken_ = false;  // and no request written since
  int readouts_ = 0;
};

}  // namespace kvor::test
