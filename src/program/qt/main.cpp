// kvor-mz: builds the Qt adapters and the App, starts the link and runs the event loop.
#include <QApplication>
#include <QStyleFactory>

#include <filesystem>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "program/qt/termination.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // One look on every desktop: the panels' colours (tolerance red and green, the recorder's
  // state) show the same everywhere.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdU16String();

  kvor::gui::MainWindow window;
  kvor::gui::QtUi ui(window.Panels());
  kvor::com232::QtSerialPorts ports(programDir);
  kvor::app::QtEventPump pump;
  kvor::app::App app(ui, ports, pump);
  app.ProgramDir = programDir;

  ui.onEvent = [&app](kvor::gui::Ctl ctl, kvor::gui::Event event) {
    kvor::program::Dispatch(app, ctl, event);
  };
  window.onPanelEvent = [&app](kvor::gui::Event event) {
    kvor::program::DispatchPanel(app, kvor::gui::Panel::Main, event);
  };

  kvor::program::CloseOnTerminationRequest(window);
  kvor::program::Startup(app);
  if (ui.QuitRequested()) return 0;  // closed while the sensor was being connected
  window.show();
  ui.SetActiveControl(kvor::gui::Ctl::MainStop);
  return QApplication::exec();
}
