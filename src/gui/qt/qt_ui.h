// The Ui seam on Qt widgets. Each control is the widget whose object name is the control's name;
// the panels are found by their form names.
#pragma once

#include <QObject>
#include <QWidget>

#include <array>
#include <functional>

#include "gui/ui.h"

namespace kvor::gui {

class QtUi : public QObject, public Ui {
  Q_OBJECT
 public:
  // `panels` holds the panel widgets by Panel, nullptr where a panel does not exist.
  explicit QtUi(std::array<QWidget*, kPanelCount> panels, QObject* parent = nullptr);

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
  void ShowPanel(Panel panel, bool visible) override;
  bool IsPanelVisible(Panel panel) const override;
  void SetActiveControl(Ctl ctl) override;
  void MessagePopup(std::string_view title, std::string_view text) override;
  bool ConfirmPopup(std::string_view title, std::string_view text) override;
  void Quit() override;

  QWidget* WidgetOf(Ctl ctl) const { return widgets_[static_cast<int>(ctl)]; }
  QWidget* PanelWidget(Panel panel) const { return panels_[static_cast<int>(panel)]; }

 private:
  QWidget* MainWindow() const;
  std::array<QWidget*, kPanelCount> panels_{};
  std::array<QWidget*, kControlCount> widgets_{};
};

}  // namespace kvor::gui
