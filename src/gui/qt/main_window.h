// The program's main window: the main panel form, with the four tab panels and the connection
// popup as its children, all built from their Designer forms.
#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

#include "app/controls.h"

namespace Ui {
class MainPanel;
class Para1Panel;
class Para2Panel;
class RecorderPanel;
class CalibPanel;
class ConnectPanel;
}  // namespace Ui

namespace kvor::gui {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The six panel widgets by Panel.
  std::array<QWidget*, kPanelCount> Panels() const { return panels_; }

  // Receives the main panel's own events (close, resize).
  std::function<void(Event)> onPanelEvent;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<::Ui::MainPanel> main_;
  std::unique_ptr<::Ui::Para1Panel> para1_;
  std::unique_ptr<::Ui::Para2Panel> para2_;
  std::unique_ptr<::Ui::RecorderPanel> recorder_;
  std::unique_ptr<::Ui::CalibPanel> calib_;
  std::unique_ptr<::Ui::ConnectPanel> connect_;
  std::array<QWidget*, kPanelCount> panels_{};
};

}  // namespace kvor::gui
