// One QApplication for the Qt tests of a test program (offscreen platform).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>

namespace kvor::test {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kvor_tests_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The Fusion style, as the program sets it: pictures of the window look the same everywhere.
inline void UseFusionStyle() {
  QtApp();
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
}

// Counts the paint events of the widgets it is installed on: what reaches the screen.
class PaintCount : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace kvor::test
