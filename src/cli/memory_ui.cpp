#include "cli/memory_ui.h"

#include "app/readout.h"

namespace kvor::cli {

using gui::Ctl;

int MemoryUi::GetInt(Ctl ctl) const {
  return ValueOr(ints_, ctl, 0);
}

double MemoryUi::GetReal(Ctl ctl) const {
  // A numeric control set as an integer reads back as that number, and the other way round.
  if (const auto it = reals_.find(ctl); it != reals_.end()) return it->second;
  return static_cast<double>(GetInt(ctl));
}

void MemoryUi::SetText(Ctl ctl, std::string_view text) {
  texts_[ctl] = std::string(text);
}

std::string MemoryUi::GetText(Ctl ctl) const {
  return ValueOr(texts_, ctl, std::string());
}

bool MemoryUi::IsDimmed(Ctl ctl) const {
  return ValueOr(dimmed_, ctl, false);
}

bool MemoryUi::IsStale(Ctl ctl) const {
  return ValueOr(stale_, ctl, false);
}

bool MemoryUi::IsMarked(Ctl ctl) const {
  return ValueOr(marked_, ctl, false);
}

bool MemoryUi::IsVisible(Ctl ctl) const {
  return ValueOr(visible_, ctl, true);
}

void MemoryUi::Move(Ctl ctl, int left, int top) {
  gui::Rect& r = bounds_[ctl];
  r.left = left;
  r.top = top;
}

gui::Rect MemoryUi::Bounds(Ctl ctl) const {
  return ValueOr(bounds_, ctl, gui::Rect{});
}

void MemoryUi::AddItem(Ctl ctl, std::string_view label, int value) {
  items_[ctl].push_back({std::string(label), value});
}

void MemoryUi::SetItemLabel(Ctl ctl, int index, std::string_view label) {
  auto& list = items_[ctl];
  if (index >= 0 && index < static_cast<int>(list.size())) list[index].label = label;
}

void MemoryUi::DeleteItemsFrom(Ctl ctl, int index) {
  auto& list = items_[ctl];
  if (index >= 0 && index < static_cast<int>(list.size())) list.resize(index);
}

int MemoryUi::ItemCount(Ctl ctl) const {
  const auto it = items_.find(ctl);
  return it == items_.end() ? 0 : static_cast<int>(it->second.size());
}

std::string MemoryUi::ItemLabel(Ctl ctl, int index) const {
  const auto it = items_.find(ctl);
  if (it == items_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return {};
  return it->second[index].label;
}

bool MemoryUi::IsPanelVisible(gui::Panel panel) const {
  return ValueOr(panels_, panel, false);
}

void MemoryUi::MovePanel(gui::Panel panel, int left, int top) {
  gui::Rect& r = panelBounds_[panel];
  r.left = left;
  r.top = top;
}

gui::Rect MemoryUi::PanelBounds(gui::Panel panel) const {
  return ValueOr(panelBounds_, panel, gui::Rect{});
}

void MemoryUi::ResizePanel(gui::Panel panel, int width, int height) {
  // No window and no screen: the size is only kept.
  gui::Rect& r = panelBounds_[panel];
  r.width = width;
  r.height = height;
}

void MemoryUi::MessagePopup(std::string_view title, std::string_view text) {
  if (onMessage) onMessage(title, text);
}

void MemoryUi::ShowReadout(const gui::Readout& readout) {
  gui::ApplyReadout(*this, readout);
  if (readout.displays) lastDisplays_ = *readout.displays;
  if (readout.tolerancesMm) lastTolerancesMm_ = *readout.tolerancesMm;
}

}  // namespace kvor::cli
