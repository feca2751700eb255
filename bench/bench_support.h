// What the benchmarks share: the count of heap allocations (operator new is replaced in
// link_bench.cpp), process CPU time, and the one QApplication (offscreen unless told otherwise).
#pragma once

#include <time.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>

namespace kvor::bench {

inline std::atomic<long long>& Allocations() {
  static std::atomic<long long> count{0};
  return count;
}

inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline QApplication& Qt() {
  static int argc = 1;
  static char name[] = "kvor_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace kvor::bench
