// What the benchmarks share: the count of heap allocations (operator new is replaced in
// link_bench.cpp), process CPU time and context switches, where the simulator runs and when its
// figures are valid, and the one QApplication (offscreen unless told otherwise).
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <array>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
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

// Each core's idle and total time so far, from /proc/stat (in the system's ticks), by core
// number.
struct CoreTicks {
  long long idle = 0;
  long long total = 0;
};
inline std::vector<CoreTicks> SampleCoreTicks() {
  std::vector<CoreTicks> cores;
  std::ifstream stat("/proc/stat");
  std::string name;
  while (stat >> name) {
    if (name.rfind("cpu", 0) != 0 || name.size() == 3) {
      stat.ignore(1 << 12, '\n');
      continue;
    }
    const int core = std::atoi(name.c_str() + 3);
    long long v[8] = {};
    for (long long& x : v) stat >> x;
    long long total = 0;
    for (long long x : v) total += x;
    if (core >= static_cast<int>(cores.size())) cores.resize(core + 1);
    cores[static_cast<std::size_t>(core)] = {v[3] + v[4], total};
  }
  return cores;
}

// The share of the time `core` was busy between two samples; -1 when it cannot be told.
inline double BusyShare(const std::vector<CoreTicks>& before, const std::vector<CoreTicks>& after,
                        int core) {
  const auto c = static_cast<std::size_t>(core);
  if (core < 0 || c >= before.size() || c >= after.size()) return -1.0;
  const long long total = after[c].total - before[c].total;
  if (total <= 0) return -1.0;
  return 1.0 - static_cast<double>(after[c].idle - before[c].idle) / static_cast<double>(total);
}

// The share of the time each core was idle over `seconds`, by core number; -1 for a core that
// could not be read.
inline std::vector<double> IdleShares(double seconds) {
  const auto before = SampleCoreTicks();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const auto after = SampleCoreTicks();
  std::vector<double> shares(after.size(), -1.0);
  for (std::size_t c = 0; c < after.size(); ++c) {
    const double busy = BusyShare(before, after, static_cast<int>(c));
    if (busy >= 0.0) shares[c] = 1.0 - busy;
  }
  return shares;
}

// The simulated sensor stands for a device of its own, which never waits for the PC's processor.
// It runs at normal priority. On a machine with more than two cores the simulators get cores of
// their own (and the program keeps to the others) when such cores are verifiably free: idle for
// at least 98 % of a quarter second before the run, the highest-numbered first. The first is the
// program's simulator's, the second that of the C reference loop, which runs while the program's
// simulator still watches its line: two simulators watching without sleep on one core would hold
// each other up. When a third core is free too, the program and the reference loop take their
// turns on it alone: both meet the same core, its caches and its neighbours, rather than whichever
// the system picks for each slice, and their CPU figures compare like with like. Without a free
// core the system places the simulator; on a busy machine its half of an exchange then takes
// longer than the line, and the figures say "invalid" (see SensorHalfValid), as they do when
// other work comes to its core during the run. KVOR_BENCH_SHARED_CORES=1 always leaves the placing
// to the system.
inline constexpr double kFreeCoreIdleShare = 0.98;
// `which`: 0 for the program's simulator, 1 for the reference loop's, 2 for the program and the
// reference loop themselves; -1: the system places it.
inline int SensorCore(int which = 0) {
  static const std::array<int, 3> cores = [] {
    std::array<int, 3> found = {-1, -1, -1};
    const char* shared = std::getenv("KVOR_BENCH_SHARED_CORES");
    if (shared != nullptr && std::string(shared) == "1") return found;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 3) {
      return found;
    }
    const std::vector<double> idle = IdleShares(0.25);
    std::size_t taken = 0;
    for (int c = static_cast<int>(idle.size()) - 1; c >= 0 && taken < found.size(); --c) {
      if (CPU_ISSET(c, &allowed) && idle[static_cast<std::size_t>(c)] >= kFreeCoreIdleShare) {
        found[taken++] = c;
      }
    }
    // The program keeps at least two cores, or one of its own and one for the rest.
    if (CPU_COUNT(&allowed) - static_cast<int>(std::min<std::size_t>(taken, 2)) < 2) {
      found = {-1, -1, -1};
    } else if (found[2] >= 0 && CPU_COUNT(&allowed) - 3 < 1) {
      found[2] = -1;  // the system keeps a core of its own besides
    }
    cpu_set_t program;
    CPU_ZERO(&program);
    if (found[2] >= 0) {
      CPU_SET(found[2], &program);
    } else {
      program = allowed;
      for (int c : found) {
        if (c >= 0) CPU_CLR(c, &program);
      }
    }
    if (found[0] >= 0 && sched_setaffinity(0, sizeof program, &program) != 0) found = {-1, -1, -1};
    static constexpr const char* kWho[] = {"the simulator", "the reference loop's simulator",
                                           "the program and the reference loop"};
    for (std::size_t i = 0; i < found.size(); ++i) {
      std::fprintf(stderr, "kvor_bench: %s: %s\n", kWho[i],
                   found[i] >= 0 ? ("core " + std::to_string(found[i]) + " of its own").c_str()
                   : i == 2      ? "the cores left"
                                 : "no free core, placed by the system");
    }
    return found;
  }();
  return which >= 0 && which < 3 ? cores[static_cast<std::size_t>(which)] : -1;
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
