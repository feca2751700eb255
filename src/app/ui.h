// What the program needs of a user interface. Production: Qt widgets (gui/qt); tests: FakeUi,
// which keeps every control's state in memory. No operation throws; an operation on a control the
// interface does not have is ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"

namespace kvor::gui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// 24-bit colour, 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kDarkGreen = 0x008000;
inline constexpr Rgb kGreen = 0x00FF00;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kGrey = 0x808080;
inline constexpr Rgb kLightGrey160 = 0xA0A0A0;

enum class LineStyle : std::uint8_t { Solid, Dashed };

// The picture formats a graph is rendered in.
enum class ImageFormat : std::uint8_t { Png, Pdf };

struct FileSelectRequest {
  std::filesystem::path startDirectory;
  std::string defaultName;
  std::string filter;  // "*.ini"
  std::string title;
  std::string buttonText;  // "OK", "Load", ...
  bool restrictExtension = true;
  bool allowCancel = true;
  bool allowNewDirectory = true;
};

struct BannerText {
  std::string text;
  Rgb color = kBlack;
  Rgb background = kWhite;
  int left = 0;
  int top = 0;
  int pointSize = 11;
  std::string secondText;  // shown as a tool tip
};

class Ui;
struct Readout;  // app/readout.h

// A readable handle on one control: ui[Ctl::MainRun].SetDimmed(true).
class Control {
 public:
  Control(Ui& ui, Ctl ctl) : ui_(ui), ctl_(ctl) {}
  void SetInt(int value);
  int GetInt() const;
  void SetReal(double value);
  double GetReal() const;
  void SetText(std::string_view text);
  std::string GetText() const;
  void SetDimmed(bool dimmed);
  bool IsDimmed() const;
  void SetVisible(bool visible);
  bool IsVisible() const;

 private:
  Ui& ui_;
  Ctl ctl_;
};

class Ui {
 public:
  virtual ~Ui() = default;

  Control operator[](Ctl ctl) { return Control(*this, ctl); }

  // Values. Toggles, radio buttons, check boxes and rings carry integers; numerics reals or
  // integers; text fields text.
  virtual void SetInt(Ctl ctl, int value) = 0;
  virtual int GetInt(Ctl ctl) const = 0;
  virtual void SetReal(Ctl ctl, double value) = 0;
  virtual double GetReal(Ctl ctl) const = 0;
  virtual void SetText(Ctl ctl, std::string_view text) = 0;
  virtual std::string GetText(Ctl ctl) const = 0;

  virtual void SetDimmed(Ctl ctl, bool dimmed) = 0;
  virtual bool IsDimmed(Ctl ctl) const = 0;
  virtual void SetVisible(Ctl ctl, bool visible) = 0;
  virtual bool IsVisible(Ctl ctl) const = 0;

  // Geometry in main-window coordinates.
  virtual void Move(Ctl ctl, int left, int top) = 0;
  virtual Rect Bounds(Ctl ctl) const = 0;

  // Looks.
  virtual void SetTextColor(Ctl ctl, Rgb color) = 0;
  virtual void SetBackColor(Ctl ctl, Rgb color) = 0;  // for a decoration: its frame colour
  virtual void SetBold(Ctl ctl, bool bold) = 0;
  virtual void SetDecimals(Ctl ctl, int places) = 0;
  // A value from the sensor that is no longer current (the link was lost): the control is drawn
  // greyed over its own colours, which it keeps for when a fresh value arrives. Its value, colour
  // and dimming are untouched.
  virtual void SetStale(Ctl ctl, bool stale) = 0;
  virtual bool IsStale(Ctl ctl) const = 0;
  // A value that differs from what the sensor holds (an edit not yet sent): the control is
  // framed in blue beside its own looks. Its value, colours, fading, dimming and visibility are
  // untouched; a hidden control keeps its mark and shows it again when it shows.
  virtual void SetMarked(Ctl ctl, bool marked) = 0;
  virtual bool IsMarked(Ctl ctl) const = 0;
  // Loads an image file into a picture; false (and an empty picture) when it cannot be read.
  virtual bool LoadPicture(Ctl ctl, const std::filesystem::path& file) = 0;
  // A text created on the main panel at run time (the banner's texts).
  virtual void AddBannerText(const BannerText& text) = 0;

  // Drop-down, combo box and list items. A ring's value (GetInt/SetInt) is the value of its item.
  // A list's value is the value of its picked item, 0 while none is picked (give its items other
  // values); setting a value picks the first item of that value, or none; its text is the picked
  // item's label. A list whose items are cleared or cut has the picked one only while it stays.
  // The operator picking another item raises ValueChanged, then Commit.
  virtual void ClearItems(Ctl ctl) = 0;
  virtual void AddItem(Ctl ctl, std::string_view label, int value) = 0;
  virtual void SetItemLabel(Ctl ctl, int index, std::string_view label) = 0;
  virtual void DeleteItemsFrom(Ctl ctl, int index) = 0;
  virtual int ItemCount(Ctl ctl) const = 0;
  virtual std::string ItemLabel(Ctl ctl, int index) const = 0;

  // Graphs.
  virtual void DeletePlots(Graph graph) = 0;
  virtual void PlotXY(Graph graph, std::span<const double> x, std::span<const double> y, Rgb color,
                      LineStyle style) = 0;
  // A strip chart: `values` holds samples of `traces` interleaved traces, oldest first.
  virtual void PlotStripChart(Graph graph, std::span<const double> values, int traces,
                              int pointsPerScreen, std::span<const Rgb> traceColors) = 0;
  virtual void PlotRectangle(Graph graph, double x0, double y0, double x1, double y1, Rgb frame,
                             Rgb fill) = 0;
  virtual void SetCursor(Graph graph, int cursor, double x, double y) = 0;  // cursors 1..3
  virtual void SetXRange(Graph graph, double min, double max) = 0;
  virtual void SetYRange(Graph graph, double min, double max) = 0;
  // The graph as it is drawn now (on show or not), `width` x `height` with everything drawn
  // `scale` times as large (a PNG has that many more pixels; a PDF is a page of `width` x
  // `height` points, drawn as lines, and ignores the scale): the bytes of the file, or nothing
  // when no picture could be made.
  virtual std::optional<std::string> RenderGraph(Graph graph, ImageFormat format, int width,
                                                 int height, double scale) = 0;

  // Panels.
  virtual void ShowPanel(Panel panel, bool visible) = 0;
  virtual bool IsPanelVisible(Panel panel) const = 0;
  // Child panels: position inside the main panel. Main panel: position on the screen.
  virtual void MovePanel(Panel panel, int left, int top) = 0;
  virtual Rect PanelBounds(Panel panel) const = 0;
  // Child panels: their size. Main panel: the window's size, kept within the screen's available
  // area (a size from a larger monitor must not put the window's edges out of reach).
  virtual void ResizePanel(Panel panel, int width, int height) = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool maximized) = 0;
  virtual void SetActiveControl(Ctl ctl) = 0;

  // One measurement frame on the main panel (app/readout.h), in one call: its displays, and in
  // run mode a step of the roll graph. Every frame comes this way.
  virtual void ShowReadout(const Readout& readout) = 0;

  // The line's turns. A request has just been written: the sensor answers now, and the window
  // draws in that shadow. Its reply has been taken: the next request is about to be written, so
  // the window holds its redraws back until then (and draws as usual when none follows).
  virtual void RequestWritten() = 0;
  virtual void ReplyTaken() = 0;

  // Popups.
  virtual void MessagePopup(std::string_view title, std::string_view text) = 0;
  virtual bool ConfirmPopup(std::string_view title, std::string_view text) = 0;
  // The chosen path, or nothing when the operator cancelled.
  virtual std::optional<std::filesystem::path> FileSelectPopup(
      const FileSelectRequest& request) = 0;

  // A menu of `items` dropped from `anchor` (an empty item is a separator), opened with item
  // `current` active: the index of the item chosen, or nothing when it was closed without one.
  virtual std::optional<int> MenuPopup(Ctl anchor, const std::vector<std::string>& items,
                                       int current) = 0;

  // Ends the event loop.
  virtual void Quit() = 0;
};

inline void Control::SetInt(int value) {
  ui_.SetInt(ctl_, value);
}
inline int Control::GetInt() const {
  return ui_.GetInt(ctl_);
}
inline void Control::SetReal(double value) {
  ui_.SetReal(ctl_, value);
}
inline double Control::GetReal() const {
  return ui_.GetReal(ctl_);
}
inline void Control::SetText(std::string_view text) {
  ui_.SetText(ctl_, text);
}
inline std::string Control::GetText() const {
  return ui_.GetText(ctl_);
}
inline void Control::SetDimmed(bool dimmed) {
  ui_.SetDimmed(ctl_, dimmed);
}
inline bool Control::IsDimmed() const {
  return ui_.IsDimmed(ctl_);
}
inline void Control::SetVisible(bool visible) {
  ui_.SetVisible(ctl_, visible);
}
inline bool Control::IsVisible() const {
  return ui_.IsVisible(ctl_);
}

}  // namespace kvor::gui
