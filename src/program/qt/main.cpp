// kvor-mz: builds the Qt adapters and the App, starts the link and runs the event loop.
#include <QApplication>
#include <QStyleFactory>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/file_homes.h"
#include "program/lifecycle.h"
#include "program/qt/termination.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: kvor-mz [--help] [--version]\n"
    "The desktop program for K-VOR MZ laser line sensors on an RS-232 line. It opens its window\n"
    "and connects to the sensor on the port its settings file names (COM1 at first); the\n"
    "connection dialog changes the port.\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "kvor-mz-cli does the same work from the command line (kvor-mz-cli --help).\n";

#ifdef _WIN32
// A window program on Windows starts without a console: typed in one, it writes to that console;
// redirected to a file or a pipe, it keeps what it was given.
void WriteToTheCallersConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    [[maybe_unused]] std::FILE* reopened = std::freopen("CONOUT$", "w", stdout);
  }
}
#endif

// --help and --version answer on the terminal, before any window (or display) is needed.
// -1: start the program; otherwise the exit code.
int AnswerOnTerminal(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
#ifdef _WIN32
    if (arg == "--help" || arg == "-h" || arg == "--version") WriteToTheCallersConsole();
#endif
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s (%s)\n", kvor::program::kAppName, kvor::program::kVersionText,
                  kvor::program::kBuildText);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerOnTerminal(argc, argv); code >= 0) return code;
  QApplication application(argc, argv);
  // One look on every desktop: the panels' colours (tolerance red and green, the recorder's
  // state) show the same everywhere. Windows' own style draws buttons from its theme and leaves
  // their colours out, so the program keeps Fusion there too.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdU16String();

  kvor::gui::MainWindow window;
  kvor::gui::QtUi ui(window.Panels());
  // The links of a simulated sensor: beside the program, and once installed in the user's folder.
  kvor::com232::QtSerialPorts ports(
      kvor::program::ChooseFileHomes(programDir, kvor::program::FolderWritable(programDir),
                                     kvor::program::UserFoldersFromEnvironment())
          .portLinkDirs);
  kvor::app::QtEventPump pump;
  kvor::app::App app(ui, ports, pump);
  app.Files.ProgramDir = programDir;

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
