// kvor-mz: builds the Qt adapters and the App, starts the link and runs the event loop.
#include <QApplication>

#include <filesystem>

#include "app/app.h"
#include "app/lifecycle.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();

  kvor::gui::MainWindow window;
  kvor::gui::QtUi ui(window.Panels());
  kvor::com232::QtSerialPorts ports(programDir);
  kvor::app::QtEventPump pump;
  kvor::app::App app(ui, ports, pump);
  app.ProgramDir = programDir;

  window.onPanelEvent = [&app](kvor::gui::Event event) { kvor::app::CC_PANEL(app, event); };

  kvor::app::Startup(app);
  window.show();
  ui.SetActiveControl(kvor::gui::Ctl::MainStop);
  return QApplication::exec();
}
