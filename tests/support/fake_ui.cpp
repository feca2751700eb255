#include "support/fake_ui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "app/readout.h"

namespace kvor::test {

namespace {

using gui::Kind;

Kind KindOf(gui::Ctl ctl) {
  return gui::InfoOf(ctl).kind;
}

// A real as the int a widget gives for it: the fraction dropped, limited to the int range.
int AsInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(
      std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation && seen++ == chars) return text.substr(0, i);
  }
  return text;
}

FakeUi::FakeUi() {
  panels_[static_cast<int>(gui::Panel::Main)] = true;
}

void FakeUi::ShowPick(ControlState& s) {
  if (s.picked >= static_cast<int>(s.items.size())) s.picked = -1;
  s.intValue = s.picked >= 0 ? s.items[static_cast<std::size_t>(s.picked)].value : 0;
  s.realValue = s.intValue;
  s.text = s.picked >= 0 ? s.items[static_cast<std::size_t>(s.picked)].label : std::string();
}

void FakeUi::SetInt(gui::Ctl ctl, int value) {
  ControlState& s = State(ctl);
  if (KindOf(ctl) == Kind::List) {
    const auto it = std::find_if(s.items.begin(), s.items.end(),
                                 [&](const Item& item) { return item.value == value; });
    s.picked = it == s.items.end() ? -1 : static_cast<int>(it - s.items.begin());
    ShowPick(s);
    return;
  }
  s.intValue = value;
  s.realValue = value;
  s.valueSet = true;
  if (KindOf(ctl) == Kind::Text) s.text = std::to_string(value);
}
int FakeUi::GetInt(gui::Ctl ctl) const {
  return State(ctl).intValue;
}
void FakeUi::SetReal(gui::Ctl ctl, double value) {
  if (KindOf(ctl) == Kind::List) return SetInt(ctl, AsInt(value));
  ControlState& s = State(ctl);
  s.realValue = value;
  s.intValue = AsInt(value);
  s.valueSet = true;
}
double FakeUi::GetReal(gui::Ctl ctl) const {
  return State(ctl).realValue;
}
void FakeUi::SetText(gui::Ctl ctl, std::string_view text) {
  ControlState& s = State(ctl);
  const Kind kind = KindOf(ctl);
  if (kind == Kind::Numeric || kind == Kind::Slider) {
    // A number field takes the number the text spells (0 for none), as a spin box does.
    SetReal(ctl, std::atof(std::string(text).c_str()));
    return;
  }
  if (kind == Kind::List) return;  // a list is picked by value only
  if (kind == Kind::Ring) {
    for (const auto& item : s.items) {
      if (item.label == text) SetInt(ctl, item.value);
    }
    return;
  }
  const auto limit = static_cast<std::size_t>(gui::TextLimitOf(ctl));
  if (limit > 0) text = Utf8Prefix(text, limit);
  s.text = std::string(text);
  if (ctl == gui::Ctl::MainStatusLine) statusHistory_.emplace_back(text);
}
std::string FakeUi::GetText(gui::Ctl ctl) const {
  const ControlState& s = State(ctl);
  if (KindOf(ctl) == Kind::Ring) {
    for (const auto& item : s.items) {
      if (item.value == s.intValue) return item.label;
    }
    // A value without an item of its own shows as its number.
    return s.valueSet ? std::to_string(s.intValue) : std::string();
  }
  return s.text;
}
void FakeUi::SetDimmed(gui::Ctl ctl, bool dimmed) {
  State(ctl).dimmed = dimmed;
}
bool FakeUi::IsDimmed(gui::Ctl ctl) const {
  return State(ctl).dimmed;
}
void FakeUi::SetStale(gui::Ctl ctl, bool stale) {
  State(ctl).stale = stale;
}
bool FakeUi::IsStale(gui::Ctl ctl) const {
  return State(ctl).stale;
}
void FakeUi::SetMarked(gui::Ctl ctl, bool marked) {
  State(ctl).marked = marked;
}
bool FakeUi::IsMarked(gui::Ctl ctl) const {
  return State(ctl).marked;
}
void FakeUi::SetVisible(gui::Ctl ctl, bool visible) {
  State(ctl).visible = visible;
}
bool FakeUi::IsVisible(gui::Ctl ctl) const {
  return State(ctl).visible;
}
void FakeUi::Move(gui::Ctl ctl, int left, int top) {
  State(ctl).bounds.left = left;
  State(ctl).bounds.top = top;
}
gui::Rect FakeUi::Bounds(gui::Ctl ctl) const {
  return State(ctl).bounds;
}
void FakeUi::SetTextColor(gui::Ctl ctl, gui::Rgb color) {
  State(ctl).textColor = color;
}
void FakeUi::SetBackColor(gui::Ctl ctl, gui::Rgb color) {
  State(ctl).backColor = color;
}
void FakeUi::SetBold(gui::Ctl ctl, bool bold) {
  State(ctl).bold = bold;
}
void FakeUi::SetDecimals(gui::Ctl ctl, int places) {
  State(ctl).decimals = places;
}
bool FakeUi::LoadPicture(gui::Ctl ctl, const std::filesystem::path& file) {
  std::error_code ec;
  const bool ok = std::filesystem::is_regular_file(file, ec);
  State(ctl).picture = ok ? file : std::filesystem::path();
  return ok;
}
void FakeUi::AddBannerText(const gui::BannerText& text) {
  banner_.push_back(text);
}

void FakeUi::ClearItems(gui::Ctl ctl) {
  State(ctl).items.clear();
  if (KindOf(ctl) == Kind::List) ShowPick(State(ctl));
}
void FakeUi::AddItem(gui::Ctl ctl, std::string_view label, int value) {
  ControlState& s = State(ctl);
  s.items.push_back({std::string(label), value});
  // A ring that holds no value yet takes its first item's.
  if (KindOf(ctl) == Kind::Ring && !s.valueSet) SetInt(ctl, value);
}
void FakeUi::SetItemLabel(gui::Ctl ctl, int index, std::string_view label) {
  auto& items = State(ctl).items;
  if (index >= 0 && index < static_cast<int>(items.size())) items[index].label = label;
  if (KindOf(ctl) == Kind::List) ShowPick(State(ctl));
}
void FakeUi::DeleteItemsFrom(gui::Ctl ctl, int index) {
  auto& items = State(ctl).items;
  if (index >= 0 && index < static_cast<int>(items.size())) items.resize(index);
  if (KindOf(ctl) == Kind::List) ShowPick(State(ctl));
}
int FakeUi::ItemCount(gui::Ctl ctl) const {
  return static_cast<int>(State(ctl).items.size());
}
std::string FakeUi::ItemLabel(gui::Ctl ctl, int index) const {
  const auto& items = State(ctl).items;
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index].label : "";
}

void FakeUi::DeletePlots(gui::Graph graph) {
  GraphState& g = GraphOf(graph);
  g.plots.clear();
  g.rectangles.clear();
  g.strip.clear();
  ++g.deletes;
}
void FakeUi::PlotXY(gui::Graph graph, std::span<const double> x, std::span<const double> y,
                    gui::Rgb color, gui::LineStyle style) {
  GraphState& g = GraphOf(graph);
  g.plots.push_back({{x.begin(), x.end()}, {y.begin(), y.end()}, color, style});
  ++g.draws;
  if (replyTaken_) ++g.drawsAfterReply;
}
void FakeUi::PlotStripChart(gui::Graph graph, std::span<const double> values, int traces,
                            int pointsPerScreen, std::span<const gui::Rgb> traceColors) {
  GraphState& g = GraphOf(graph);
  g.strip.assign(values.begin(), values.end());
  g.stripTraces = traces;
  g.stripPointsPerScreen = pointsPerScreen;
  g.traceColors.assign(traceColors.begin(), traceColors.end());
  ++g.draws;
  if (replyTaken_) ++g.drawsAfterReply;
}
void FakeUi::PlotRectangle(gui::Graph graph, double x0, double y0, double x1, double y1,
                           gui::Rgb frame, gui::Rgb fill) {
  GraphState& g = GraphOf(graph);
  g.rectangles.push_back({x0, y0, x1, y1, frame, fill});
  ++g.draws;
  if (replyTaken_) ++g.drawsAfterReply;
}
void FakeUi::ShowReadout(const gui::Readout& readout) {
  ++readouts_;
  gui::ApplyReadout(*this, readout);
}

void FakeUi::SetCursor(gui::Graph graph, int cursor, double x, double y) {
  if (cursor < 1 || cursor > 3) return;
  GraphOf(graph).cursors[cursor] = {x, y, true};
}
void FakeUi::SetXRange(gui::Graph graph, double min, double max) {
  GraphOf(graph).xMin = min;
  GraphOf(graph).xMax = max;
}
void FakeUi::SetYRange(gui::Graph graph, double min, double max) {
  GraphOf(graph).yMin = min;
  GraphOf(graph).yMax = max;
}
std::optional<std::string> FakeUi::RenderGraph(gui::Graph graph, gui::ImageFormat format, int width,
                                               int height, double scale) {
  renders_.push_back({graph, format, width, height, scale});
  if (std::exchange(failRender_, false)) return std::nullopt;
  const GraphState& g = GraphOf(graph);
  std::string bytes =
      format == gui::ImageFormat::Png ? std::string("\x89PNG\r\n\x1a\n", 8) : "%PDF-1.4\n";
  bytes +=
      "plots " + std::to_string(g.plots.size()) + " strip " + std::to_string(g.strip.size()) + "\n";
  return bytes;
}

void FakeUi::ShowPanel(gui::Panel panel, bool visible) {
  panels_[static_cast<int>(panel)] = visible;
}
bool FakeUi::IsPanelVisible(gui::Panel panel) const {
  return panels_[static_cast<int>(panel)];
}
void FakeUi::MovePanel(gui::Panel panel, int left, int top) {
  panelBounds_[static_cast<int>(panel)].left = left;
  panelBounds_[static_cast<int>(panel)].top = top;
}
gui::Rect FakeUi::PanelBounds(gui::Panel panel) const {
  return panelBounds_[static_cast<int>(panel)];
}
void FakeUi::ResizePanel(gui::Panel panel, int width, int height) {
  if (panel == gui::Panel::Main) {
    width = std::min(width, screen_.width);
    height = std::min(height, screen_.height);
  }
  panelBounds_[static_cast<int>(panel)].width = std::max(width, 1);
  panelBounds_[static_cast<int>(panel)].height = std::max(height, 1);
}
void FakeUi::SetActiveControl(gui::Ctl ctl) {
  active_ = ctl;
}
void FakeUi::KeepOpen(double seconds) {
  ++openPopups_;
  if (pump_ != nullptr) {
    const double until = pump_->Timer() + seconds;
    do {
      pump_->ProcessSystemEvents();
    } while (pump_->Timer() < until);
  }
  --openPopups_;
}
void FakeUi::MessagePopup(std::string_view title, std::string_view text) {
  popups_.push_back({"message", std::string(title), std::string(text), {}, {}, -1});
  KeepOpen(kAnswerSeconds);
}
bool FakeUi::ConfirmPopup(std::string_view title, std::string_view text) {
  popups_.push_back({"confirm", std::string(title), std::string(text), {}, {}, -1});
  ConfirmAnswer answer{false, kAnswerSeconds};
  if (!confirmAnswers_.empty()) {
    answer = confirmAnswers_.front();
    confirmAnswers_.pop_front();
  }
  KeepOpen(answer.seconds);
  return answer.yes;
}
std::optional<std::filesystem::path> FakeUi::FileSelectPopup(
    const gui::FileSelectRequest& request) {
  popups_.push_back({"file", request.title, request.defaultName, request, {}, -1});
  FileAnswer answer{std::nullopt, kAnswerSeconds};
  if (!fileAnswers_.empty()) {
    answer = fileAnswers_.front();
    fileAnswers_.pop_front();
  }
  KeepOpen(answer.seconds);
  return answer.path;
}
std::optional<int> FakeUi::MenuPopup(gui::Ctl anchor, const std::vector<std::string>& items,
                                     int current) {
  Popup popup{"menu", std::string(gui::InfoOf(anchor).name), {}, {}, items, current};
  popups_.push_back(std::move(popup));
  MenuAnswer answer{std::nullopt, kAnswerSeconds};
  if (!menuAnswers_.empty()) {
    answer = menuAnswers_.front();
    menuAnswers_.pop_front();
  }
  KeepOpen(answer.seconds);
  if (!answer.index || *answer.index < 0 || *answer.index >= static_cast<int>(items.size()) ||
      items[*answer.index].empty()) {
    return std::nullopt;
  }
  return answer.index;
}
void FakeUi::Quit() {
  quit_ = true;
}

// ---- the operator ----------------------------------------------------------------------------

void FakeUi::Activate(gui::Ctl ctl) {
  ControlState& s = State(ctl);
  switch (KindOf(ctl)) {
    case Kind::Button:
      Emit(ctl, gui::Event::Commit);
      break;
    case Kind::Toggle:
      SetInt(ctl, s.intValue == 0 ? 1 : 0);
      Emit(ctl, gui::Event::Commit);
      break;
    case Kind::Radio:
      SetInt(ctl, s.intValue == 0 ? 1 : 0);
      Emit(ctl, gui::Event::ValueChanged);
      break;
    case Kind::Check:
      SetInt(ctl, s.intValue == 0 ? 1 : 0);
      Emit(ctl, gui::Event::ValueChanged);
      Emit(ctl, gui::Event::Commit);
      break;
    default:
      break;
  }
}

void FakeUi::Click(gui::Ctl ctl) {
  if (PopupOpen() || IsDimmed(ctl)) return;
  Emit(ctl, gui::Event::LeftClick);
  Activate(ctl);
}

void FakeUi::PressKey(gui::Ctl ctl) {
  if (PopupOpen()) return;
  const Kind kind = KindOf(ctl);
  const bool button =
      kind == Kind::Button || kind == Kind::Toggle || kind == Kind::Radio || kind == Kind::Check;
  if (button && !IsDimmed(ctl)) Emit(ctl, gui::Event::KeyPress);
}

void FakeUi::PressSpace(gui::Ctl button) {
  if (PopupOpen() || IsDimmed(button)) return;
  PressKey(button);
  Activate(button);
}

void FakeUi::RightClick(gui::Ctl ctl) {
  if (PopupOpen()) return;
  Emit(ctl, gui::Event::RightClick);
}

void FakeUi::RightDoubleClick(gui::Ctl ctl) {
  if (PopupOpen()) return;
  Emit(ctl, gui::Event::RightClick);
  Emit(ctl, gui::Event::RightDoubleClick);
}

void FakeUi::Choose(gui::Ctl ring, int value) {
  if (PopupOpen() || IsDimmed(ring)) return;
  if (GetInt(ring) != value) {
    SetInt(ring, value);
    Emit(ring, gui::Event::ValueChanged);
  }
  Emit(ring, gui::Event::Commit);
}

void FakeUi::Type(gui::Ctl numeric, double value) {
  if (PopupOpen() || IsDimmed(numeric) || GetReal(numeric) == value) return;
  SetReal(numeric, value);
  Emit(numeric, gui::Event::ValueChanged);
}

void FakeUi::Pick(gui::Ctl list, int index) {
  ControlState& s = State(list);
  if (PopupOpen() || s.dimmed) return;
  Emit(list, gui::Event::LeftClick);
  if (index == s.picked || index < 0 || index >= static_cast<int>(s.items.size())) return;
  s.picked = index;
  ShowPick(s);
  Emit(list, gui::Event::ValueChanged);
  Emit(list, gui::Event::Commit);
}

void FakeUi::Enter(gui::Ctl numeric, double value) {
  if (PopupOpen() || IsDimmed(numeric)) return;
  if (GetReal(numeric) != value) {
    SetReal(numeric, value);
    Emit(numeric, gui::Event::ValueChanged);
  }
  Emit(numeric, gui::Event::Commit);
}

}  // namespace kvor::test
