// One QApplication for the Qt tests of a test program (offscreen platform).
#pragma once

#include <QApplication>

namespace kvor::test {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kvor_tests_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace kvor::test
