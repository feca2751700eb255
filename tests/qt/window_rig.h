// The real window, the QSerialPort adapter and the Qt event pump, wired as the program wires them
// and kept in a program directory of their own: what the Qt tests against kvor-mz-sim start from.
// The simulator is started by the test (its faults and identity differ), then the program.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <filesystem>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "support/temp_dir.h"

namespace kvor::test {

// A fixture whose pictures of the window are kept lists this base before WindowRig, so the window
// is made in the Fusion style, as the program makes it: the pictures look the same everywhere.
struct FusionStyle {
  FusionStyle() { UseFusionStyle(); }
};

// `Ports` is the QSerialPort adapter, or one kept to a test's own devices (the search, which
// tries every port listed, must not write to the machine's own serial ports).
template <class Ports = com232::QtSerialPorts>
struct BasicWindowRig {
  explicit BasicWindowRig(const char* name) : temp(name), dir(temp.path()) {
    ui.onEvent = [this](gui::Ctl ctl, gui::Event event) { program::Dispatch(app, ctl, event); };
    app.Files.ProgramDir = dir;
  }

  // Presses `button`, whose loop runs until Stop is clicked `milliseconds` later. The click's
  // commit comes from the event loop; the loop it starts runs inside this.
  void PressFor(gui::Ctl button, int milliseconds) {
    bool stopped = false;
    QTimer::singleShot(milliseconds, &window, [this, &stopped] {
      LeftClick(ui.WidgetOf(gui::Ctl::MainStop));
      stopped = true;
    });
    LeftClick(ui.WidgetOf(button));
    while (!stopped || app.StopFlag == app::StopState::Running) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  QApplication& qt = QtApp();
  TempDir temp;
  std::filesystem::path dir;
  gui::MainWindow window;
  gui::QtUi ui{window.Panels()};
  Ports ports{dir};
  app::QtEventPump pump;
  app::App app{ui, ports, pump};
};

struct WindowRig : BasicWindowRig<> {
  using BasicWindowRig::BasicWindowRig;
};

}  // namespace kvor::test
