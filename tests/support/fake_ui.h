// A user interface kept in memory: every control's value, text, dimming, visibility and place,
// the history of the status line, popups answered from a script.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "gui/ui.h"

namespace kvor::test {

class FakeUi : public gui::Ui {
 public:
  struct ControlState {
    int intValue = 0;
    double realValue = 0.0;
    std::string text;
    bool dimmed = false;
    bool visible = true;
    gui::Rect bounds{};
  };
  struct Popup {
    std::string kind;  // "message" or "confirm"
    std::string title;
    std::string text;
  };

  FakeUi();

  void SetInt(gui::Ctl ctl, int value) override;
  int GetInt(gui::Ctl ctl) const override;
  void SetReal(gui::Ctl ctl, double value) override;
  double GetReal(gui::Ctl ctl) const override;
  void SetText(gui::Ctl ctl, std::string_view text) override;
  std::string GetText(gui::Ctl ctl) const override;
  void SetDimmed(gui::Ctl ctl, bool dimmed) override;
  bool IsDimmed(gui::Ctl ctl) const override;
  void SetVisible(gui::Ctl ctl, bool visible) override;
  bool IsVisible(gui::Ctl ctl) const override;
  void Move(gui::Ctl ctl, int left, int top) override;
  gui::Rect Bounds(gui::Ctl ctl) const override;
  void ShowPanel(gui::Panel panel, bool visible) override;
  bool IsPanelVisible(gui::Panel panel) const override;
  void SetActiveControl(gui::Ctl ctl) override;
  void MessagePopup(std::string_view title, std::string_view text) override;
  bool ConfirmPopup(std::string_view title, std::string_view text) override;
  void Quit() override;

  ControlState& State(gui::Ctl ctl) { return controls_[static_cast<int>(ctl)]; }
  // Every text the status line has shown, oldest first.
  const std::vector<std::string>& StatusHistory() const { return statusHistory_; }
  std::string StatusLine() const { return GetText(gui::Ctl::MainStatusLine); }
  const std::vector<Popup>& Popups() const { return popups_; }
  void AnswerNextConfirm(bool yes) { confirmAnswers_.push_back(yes); }
  bool QuitCalled() const { return quit_; }
  gui::Ctl ActiveControl() const { return active_; }

 private:
  std::array<ControlState, gui::kControlCount> controls_{};
  std::array<bool, gui::kPanelCount> panels_{};
  std::vector<std::string> statusHistory_;
  std::vector<Popup> popups_;
  std::deque<bool> confirmAnswers_;
  gui::Ctl active_{};
  bool quit_ = false;
};

}  // namespace kvor::test
