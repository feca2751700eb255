#include "gui/qt/main_window.h"

#include <QCloseEvent>

#include "ui_main_panel.h"

namespace kvor::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), form_(new ::Ui::MainPanel) {
  mainPanel_ = new QWidget(this);
  form_->setupUi(mainPanel_);
  setCentralWidget(mainPanel_);
  setWindowTitle(mainPanel_->windowTitle());
  resize(mainPanel_->size());
}

MainWindow::~MainWindow() = default;

std::array<QWidget*, kPanelCount> MainWindow::Panels() const {
  std::array<QWidget*, kPanelCount> panels{};
  panels[static_cast<int>(Panel::Main)] = mainPanel_;
  return panels;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program decides how to close (settings, port); the window itself just goes.
  if (onPanelEvent) onPanelEvent(Event::Close);
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (onPanelEvent) onPanelEvent(Event::Resize);
}

}  // namespace kvor::gui
