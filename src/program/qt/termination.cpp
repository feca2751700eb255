// Platform file: the POSIX signal part is here and nowhere else in the program. On Windows a
// desktop program is asked to close through its window, which the close event already handles.
#include "program/qt/termination.h"

#ifndef _WIN32
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kvor::program {

#ifndef _WIN32
namespace {
int g_wakeFds[2] = {-1, -1};

// Only an async-signal-safe write here; the window is closed from the event loop.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = write(g_wakeFds[0], &byte, 1);
}
}  // namespace

void CloseOnTerminationRequest(QWidget& window) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_wakeFds) != 0) return;
  auto* notifier = new QSocketNotifier(g_wakeFds[1], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
    char byte = 0;
    [[maybe_unused]] const auto n = read(g_wakeFds[1], &byte, 1);
    notifier->setEnabled(false);
    window.close();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}
#else
void CloseOnTerminationRequest(QWidget&) {}
#endif

}  // namespace kvor::program
