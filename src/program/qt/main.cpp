// kvor-mz: builds the Qt adapters and the App, starts the link and runs the event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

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

// How long the window may take to be exposed before the connect sequence starts all the same.
constexpr int kExposeWaitMs = 500;

constexpr std::string_view kUsage =
    "Usage: kvor-mz [--help] [--version] [--trace FILE]\n"
    "The desktop program for K-VOR MZ laser line sensors on an RS-232 line. It opens its window\n"
    "and connects to the sensor on the port its settings file names (COM1 at first); the\n"
    "connection dialog changes the port.\n"
    "  --help         this text\n"
    "  --version      the program's version\n"
    "  --trace FILE   write every frame sent to and received from the sensor into FILE, one\n"
    "                 line each with its time (for service; replaces FILE)\n"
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

// The file --trace FILE (or --trace=FILE) names, if any; false when the option has no file.
bool TraceOption(int argc, char** argv, std::filesystem::path& file) {
  constexpr std::string_view kOption = "--trace";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kOption) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return false;
      file = std::filesystem::path(argv[++i]);
    } else if (arg.starts_with("--trace=")) {
      if (arg.size() == kOption.size() + 1) return false;
      file = std::filesystem::path(arg.substr(kOption.size() + 1));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerOnTerminal(argc, argv); code >= 0) return code;
  std::filesystem::path trace;
  if (!TraceOption(argc, argv, trace)) {
    std::fputs("kvor-mz: --trace needs a file name\n", stderr);
    return 2;
  }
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
  // A relative name counts from where the program was started, as on any command line.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(trace, error);
  app.Files.TracePath = trace.empty() || error ? trace : absolute;

  ui.onEvent = [&app](kvor::gui::Ctl ctl, kvor::gui::Event event) {
    kvor::program::Dispatch(app, ctl, event);
  };
  window.onPanelEvent = [&app](kvor::gui::Event event) {
    kvor::program::DispatchPanel(app, kvor::gui::Panel::Main, event);
  };

  kvor::program::CloseOnTerminationRequest(window);
  // The window goes on the screen at once, saying "Connecting ..."; the connect sequence runs
  // from the event loop right after. A close meanwhile ends the loop once the sequence is over.
  const kvor::app::Result traced = kvor::program::StartupWindow(app);
  window.show();
  QTimer::singleShot(0, &window, [&app, &ui, &window, traced] {
    // Drawn before the sequence's first pause, which processes no events.
    QElapsedTimer shown;
    shown.start();
    while (!ui.QuitRequested() && window.windowHandle() != nullptr &&
           !window.windowHandle()->isExposed() && shown.elapsed() < kExposeWaitMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents();
    if (ui.QuitRequested()) return;
    kvor::program::ConnectAtStartup(app, traced);
    if (!ui.QuitRequested()) ui.SetActiveControl(kvor::gui::Ctl::MainStop);
  });
  return QApplication::exec();
}
