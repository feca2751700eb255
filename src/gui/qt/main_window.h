// The program's main window: the main panel form, with the four tab panels and the connection
// popup as its children, all built from their Designer forms. The form is drawn at its natural
// size; a larger window gives the extra room to the graphs, a smaller one shrinks the graphs down
// to a minimum and scrolls the rest.
#pragma once

#include <QMainWindow>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <vector>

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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<::Ui::MainPanel> main_;
  std::unique_ptr<::Ui::Para1Panel> para1_;
  std::unique_ptr<::Ui::Para2Panel> para2_;
  std::unique_ptr<::Ui::RecorderPanel> recorder_;
  std::unique_ptr<::Ui::CalibPanel> calib_;
  std::unique_ptr<::Ui::ConnectPanel> connect_;
  std::array<QWidget*, kPanelCount> panels_{};

  // A widget of the main form and how it follows the panel's size: its natural place, and
  // whether it grows or moves with the extra width and height.
  struct Anchor {
    QWidget* widget;
    QRect natural;
    bool growX, growY, moveX, moveY;
  };
  void StretchToPanel();
  std::vector<Anchor> anchors_;
  QSize natural_;
};

}  // namespace kvor::gui
