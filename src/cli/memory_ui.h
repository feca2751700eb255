// A user interface without widgets, for the command-line tool: every control's value is kept in
// memory so the operations read back what they set, and nothing ever waits for a person.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/readout.h"
#include "app/ui.h"

namespace kvor::cli {

class MemoryUi : public gui::Ui {
 public:
  // Hears every message popup (title, text); the tool prints them.
  std::function<void(std::string_view, std::string_view)> onMessage;

  void SetInt(gui::Ctl ctl, int value) override { ints_[ctl] = value; }
  int GetInt(gui::Ctl ctl) const override;
  void SetReal(gui::Ctl ctl, double value) override { reals_[ctl] = value; }
  double GetReal(gui::Ctl ctl) const override;
  void SetText(gui::Ctl ctl, std::string_view text) override;
  std::string GetText(gui::Ctl ctl) const override;

  void SetDimmed(gui::Ctl ctl, bool dimmed) override { dimmed_[ctl] = dimmed; }
  bool IsDimmed(gui::Ctl ctl) const override;
  void SetVisible(gui::Ctl ctl, bool visible) override { visible_[ctl] = visible; }
  bool IsVisible(gui::Ctl ctl) const override;

  void Move(gui::Ctl ctl, int left, int top) override;
  gui::Rect Bounds(gui::Ctl ctl) const override;

  void SetTextColor(gui::Ctl, gui::Rgb) override {}
  void SetBackColor(gui::Ctl, gui::Rgb) override {}
  void SetBold(gui::Ctl, bool) override {}
  void SetDecimals(gui::Ctl, int) override {}
  void SetStale(gui::Ctl ctl, bool stale) override { stale_[ctl] = stale; }
  bool IsStale(gui::Ctl ctl) const override;
  void SetMarked(gui::Ctl ctl, bool marked) override { marked_[ctl] = marked; }
  bool IsMarked(gui::Ctl ctl) const override;
  bool LoadPicture(gui::Ctl, const std::filesystem::path&) override { return false; }
  void AddBannerText(const gui::BannerText&) override {}

  void ClearItems(gui::Ctl ctl) override { items_[ctl].clear(); }
  void AddItem(gui::Ctl ctl, std::string_view label, int value) override;
  void SetItemLabel(gui::Ctl ctl, int index, std::string_view label) override;
  void DeleteItemsFrom(gui::Ctl ctl, int index) override;
  int ItemCount(gui::Ctl ctl) const override;
  std::string ItemLabel(gui::Ctl ctl, int index) const override;

  void DeletePlots(gui::Graph) override {}
  void PlotXY(gui::Graph, std::span<const double>, std::span<const double>, gui::Rgb,
              gui::LineStyle) override {}
  void PlotStripChart(gui::Graph, std::span<const double>, int, int,
                      std::span<const gui::Rgb>) override {}
  void PlotRectangle(gui::Graph, double, double, double, double, gui::Rgb, gui::Rgb) override {}
  void SetCursor(gui::Graph, int, double, double) override {}
  void SetXRange(gui::Graph, double, double) override {}
  void SetYRange(gui::Graph, double, double) override {}
  // No window, no picture.
  std::optional<std::string> RenderGraph(gui::Graph, gui::ImageFormat, int, int, double) override {
    return std::nullopt;
  }

  void ShowPanel(gui::Panel panel, bool visible) override { panels_[panel] = visible; }
  bool IsPanelVisible(gui::Panel panel) const override;
  void MovePanel(gui::Panel panel, int left, int top) override;
  gui::Rect PanelBounds(gui::Panel panel) const override;
  void ResizePanel(gui::Panel panel, int width, int height) override;
  bool IsMaximized() const override { return false; }
  void SetMaximized(bool) override {}
  void SetActiveControl(gui::Ctl) override {}

  void MessagePopup(std::string_view title, std::string_view text) override;
  bool ConfirmPopup(std::string_view, std::string_view) override { return false; }
  std::optional<std::filesystem::path> FileSelectPopup(const gui::FileSelectRequest&) override {
    return std::nullopt;
  }
  std::optional<int> MenuPopup(gui::Ctl, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  void Quit() override {}
  // The values of a readout kept as any other; its looks and graphs go nowhere.
  void ShowReadout(const gui::Readout& readout) override;
  // What the last readouts brought of the displays and the tolerance displays (upper, lower).
  const std::optional<gui::ReadoutDisplays>& LastDisplays() const { return lastDisplays_; }
  const std::optional<std::pair<double, double>>& LastTolerancesMm() const {
    return lastTolerancesMm_;
  }
  // Nothing is drawn, so nothing waits for the line.
  void RequestWritten() override {}
  void ReplyTaken() override {}

 private:
  template <typename Map>
  static auto ValueOr(const Map& map, typename Map::key_type key,
                      typename Map::mapped_type fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
  }

  std::map<gui::Ctl, int> ints_;
  std::map<gui::Ctl, double> reals_;
  std::map<gui::Ctl, std::string> texts_;
  std::map<gui::Ctl, bool> dimmed_;
  std::map<gui::Ctl, bool> stale_;
  std::map<gui::Ctl, bool> marked_;
  std::map<gui::Ctl, bool> visible_;
  std::map<gui::Ctl, gui::Rect> bounds_;
  struct Item {
    std::string label;
    int value = 0;
  };
  std::map<gui::Ctl, std::vector<Item>> items_;
  std::map<gui::Panel, bool> panels_;
  std::map<gui::Panel, gui::Rect> panelBounds_;
  std::optional<gui::ReadoutDisplays> lastDisplays_;
  std::optional<std::pair<double, double>> lastTolerancesMm_;
};

}  // namespace kvor::cli
