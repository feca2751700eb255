// What the program needs of a user interface. Production: Qt widgets (gui/qt); tests: FakeUi,
// which keeps every control's state in memory. No operation throws; an operation on a control the
// interface does not have is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gui/controls.h"

namespace kvor::gui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Ui;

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

  // Panels.
  virtual void ShowPanel(Panel panel, bool visible) = 0;
  virtual bool IsPanelVisible(Panel panel) const = 0;
  virtual void SetActiveControl(Ctl ctl) = 0;

  // Popups.
  virtual void MessagePopup(std::string_view title, std::string_view text) = 0;
  virtual bool ConfirmPopup(std::string_view title, std::string_view text) = 0;

  // Ends the event loop.
  virtual void Quit() = 0;
};

inline void Control::SetInt(int value) { ui_.SetInt(ctl_, value); }
inline int Control::GetInt() const { return ui_.GetInt(ctl_); }
inline void Control::SetReal(double value) { ui_.SetReal(ctl_, value); }
inline double Control::GetReal() const { return ui_.GetReal(ctl_); }
inline void Control::SetText(std::string_view text) { ui_.SetText(ctl_, text); }
inline std::string Control::GetText() const { return ui_.GetText(ctl_); }
inline void Control::SetDimmed(bool dimmed) { ui_.SetDimmed(ctl_, dimmed); }
inline bool Control::IsDimmed() const { return ui_.IsDimmed(ctl_); }
inline void Control::SetVisible(bool visible) { ui_.SetVisible(ctl_, visible); }
inline bool Control::IsVisible() const { return ui_.IsVisible(ctl_); }

}  // namespace kvor::gui
