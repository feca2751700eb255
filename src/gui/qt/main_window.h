// The program's main window: the main panel form, with the other panels inside it.
#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

#include "gui/controls.h"

namespace Ui {
class MainPanel;
}

namespace kvor::gui {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The panel widgets by Panel (nullptr where none exists yet).
  std::array<QWidget*, kPanelCount> Panels() const;

  // Receives the main panel's own events (close, resize).
  std::function<void(Event)> onPanelEvent;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<::Ui::MainPanel> form_;
  QWidget* mainPanel_ = nullptr;
};

}  // namespace kvor::gui
