// What the benchmarks share: the count of heap allocations (operator new is replaced in
// link_bench.cpp), process CPU time, and the one QApplication (offscreen unless told otherwise).
#pragma once

#include <sched.h>
#include <time.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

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

// The simulated sensor stands for a device of its own, which never waits for the PC's processor.
// On a machine with more than one core it gets the last core to itself and the program keeps to
// the others; otherwise the two take turns on a core (the simulator spins before each byte it
// sends), which no sensor and PC do. KVOR_BENCH_SHARED_CORES=1 leaves the placing to the system.
inline int SensorCore() {
  static const int core = [] {
    const char* shared = std::getenv("KVOR_BENCH_SHARED_CORES");
    if (shared != nullptr && std::string(shared) == "1") return -1;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &allowed)) last = c;
    }
    CPU_CLR(last, &allowed);
    return sched_setaffinity(0, sizeof allowed, &allowed) == 0 ? last : -1;
  }();
  return core;
}

// Arguments that put the simulator on its core (none when it shares them).
inline std::vector<std::string> SensorCoreArgs() {
  if (SensorCore() < 0) return {};
  return {"--cpu", std::to_string(SensorCore())};
}

inline QApplication& Qt() {
  static int argc = 1;
  static char name[] = "kvor_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SensorCore();  // before Qt starts threads of its own, so they keep off the sensor's core
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace kvor::bench
