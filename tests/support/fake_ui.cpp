#include "support/fake_ui.h"

namespace kvor::test {

FakeUi::FakeUi() { panels_[static_cast<int>(gui::Panel::Main)] = true; }

void FakeUi::SetInt(gui::Ctl ctl, int value) {
  State(ctl).intValue = value;
  State(ctl).realValue = value;
}
int FakeUi::GetInt(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].intValue; }
void FakeUi::SetReal(gui::Ctl ctl, double value) {
  State(ctl).realValue = value;
  State(ctl).intValue = static_cast<int>(value);
}
double FakeUi::GetReal(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].realValue; }
void FakeUi::SetText(gui::Ctl ctl, std::string_view text) {
  State(ctl).text = std::string(text);
  if (ctl == gui::Ctl::MainStatusLine) statusHistory_.emplace_back(text);
}
std::string FakeUi::GetText(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].text; }
void FakeUi::SetDimmed(gui::Ctl ctl, bool dimmed) { State(ctl).dimmed = dimmed; }
bool FakeUi::IsDimmed(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].dimmed; }
void FakeUi::SetVisible(gui::Ctl ctl, bool visible) { State(ctl).visible = visible; }
bool FakeUi::IsVisible(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].visible; }
void FakeUi::Move(gui::Ctl ctl, int left, int top) {
  State(ctl).bounds.left = left;
  State(ctl).bounds.top = top;
}
gui::Rect FakeUi::Bounds(gui::Ctl ctl) const { return controls_[static_cast<int>(ctl)].bounds; }
void FakeUi::ShowPanel(gui::Panel panel, bool visible) {
  panels_[static_cast<int>(panel)] = visible;
}
bool FakeUi::IsPanelVisible(gui::Panel panel) const { return panels_[static_cast<int>(panel)]; }
void FakeUi::SetActiveControl(gui::Ctl ctl) { active_ = ctl; }
void FakeUi::MessagePopup(std::string_view title, std::string_view text) {
  popups_.push_back({"message", std::string(title), std::string(text)});
}
bool FakeUi::ConfirmPopup(std::string_view title, std::string_view text) {
  popups_.push_back({"confirm", std::string(title), std::string(text)});
  if (confirmAnswers_.empty()) return false;
  const bool yes = confirmAnswers_.front();
  confirmAnswers_.pop_front();
  return yes;
}
void FakeUi::Quit() { quit_ = true; }

}  // namespace kvor::test
