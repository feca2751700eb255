// What the benchmarks share: the count of heap allocations (operator new is replaced in
// link_bench.cpp), process CPU time and context switches, where the simulator runs and when its
// figures are valid, and the one QApplication (offscreen unless told otherwise).
#pragma once

#include <array>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The share of the time core `core` was idle over `seconds`, from /proc/stat; -1 when unknown.
inline double IdleShare(int core, double seconds) {
  const auto sample = [core](long long& idle, long long& total) {
    std::ifstream stat("/proc/stat");
    std::string name;
    const std::string wanted = "cpu" + std::to_string(core);
    while (stat >> name) {
      if (name != wanted) {
        stat.ignore(1 << 12, '\n');
        continue;
      }
      long long v[8] = {};
      for (long long& x : v) stat >> x;
      idle = v[3] + v[4];
      total = 0;
      for (long long x : v) total += x;
      return true;
    }
    return false;
  };
  long long idle0 = 0, total0 = 0, idle1 = 0, total1 = 0;
  if (!sample(idle0, total0)) return -1.0;
  usleep(static_cast<useconds_t>(seconds * 1e6));
  if (!sample(idle1, total1) || total1 <= total0) return -1.0;
  return static_cast<double>(idle1 - idle0) / static_cast<double>(total1 - total0);
}

// The simulated sensor stands for a device of its own, which never waits for the PC's processor.
// It runs at normal priority. On a machine with more than two cores the simulators get the last
// two cores to themselves (and the program keeps to the others) when those cores are verifiably
// free: idle for at least 98 % of a quarter second before the run. The first is the program's
// simulator's, the second that of the C reference loop, which runs while the program's simulator
// still watches its line: two simulators watching without sleep on one core would hold each other
// up. A core that is not free is left to the system, which places that simulator; on a busy
// machine its half of an exchange then takes longer than the line, and the figures say "invalid"
// (see SensorHalfValid). KVOR_BENCH_SHARED_CORES=1 always leaves the placing to the system.
inline constexpr double kFreeCoreIdleShare = 0.98;
// `which`: 0 for the program's simulator, 1 for the reference loop's; -1: the system places it.
inline int SensorCore(int which = 0) {
  static const std::array<int, 2> cores = [] {
    std::array<int, 2> found = {-1, -1};
    const char* shared = std::getenv("KVOR_BENCH_SHARED_CORES");
    if (shared != nullptr && std::string(shared) == "1") return found;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 3) {
      return found;
    }
    int taken = 0;
    for (int c = CPU_SETSIZE - 1; c >= 0 && taken < 2; --c) {
      if (!CPU_ISSET(c, &allowed)) continue;
      const double idle = IdleShare(c, 0.25);
      std::fprintf(stderr, "kvor_bench: core %d idle %.1f %% before the run: %s\n", c,
                   100.0 * idle,
                   idle >= kFreeCoreIdleShare ? (taken == 0 ? "the simulator gets it"
                                                            : "the reference loop's simulator gets it")
                                              : "left to the system");
      if (idle < kFreeCoreIdleShare) break;  // the next one is not looked at: cores stay in order
      found[taken++] = c;
    }
    for (int c : found) {
      if (c >= 0) CPU_CLR(c, &allowed);
    }
    if (found[0] >= 0 && sched_setaffinity(0, sizeof allowed, &allowed) != 0) found = {-1, -1};
    return found;
  }();
  return which >= 0 && which < 2 ? cores[static_cast<std::size_t>(which)] : -1;
}

// The sensor's half of an exchange (from the request written to the last byte of its reply
// leaving the simulator) may exceed its line time by this much: beyond it the machine held the
// simulator up, and the run's figures say so rather than counting it against the program.
inline constexpr double kSensorHalfTolerance = 1.10;
inline bool SensorHalfValid(double sensorHalfMs, double lineTimeMs) {
  return sensorHalfMs > 0.0 && sensorHalfMs <= kSensorHalfTolerance * lineTimeMs;
}

// Context switches of this process so far (voluntary and involuntary).
inline long long ContextSwitches() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_nvcsw + r.ru_nivcsw;
}

// Arguments that put a simulator on its core (none when it shares them); `which` as SensorCore's.
inline std::vector<std::string> SensorCoreArgs(int which = 0) {
  if (SensorCore(which) < 0) return {};
  return {"--cpu", std::to_string(SensorCore(which))};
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
