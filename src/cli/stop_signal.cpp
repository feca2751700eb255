#include "cli/stop_signal.h"

#include <csignal>

namespace kvor::cli {

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

void OnStopSignal(int signal) {
  stopSignalled = 1;
  // The next one is not caught: a tool that does not stop can still be ended.
  std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopSignalled() {
  return stopSignalled != 0;
}

}  // namespace kvor::cli
