// The C reference loop (c_loop.c) beside the program: the two take turns, slice by slice, and
// the program's CPU time per exchange is given as a ratio to the loop's.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "com232/port_setup.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "turnaround.h"

namespace kvor::bench {

// The C reference loop (c_loop.c) against a simulator of its own, run in slices: one slice of the
// loop after each slice of the program, so that both meet the machine as it is at that moment.
class CLoopRig {
 public:
  struct Slice {
    long long exchanges = 0;
    double cpuMs = 0.0;
    long long switches = 0;
    double wall = 0.0;
  };

  CLoopRig(std::vector<std::string> simArgs, int baudIndex)
      : dir_(temp_.path()), baud_(com232::BaudOf(baudIndex)) {
    simArgs.emplace_back("--write-times");
    simArgs.emplace_back((dir_ / "sim_writes.txt").string());
    for (std::string& a : SensorCoreArgs(1)) simArgs.push_back(std::move(a));
    sim_ = std::make_unique<test::SimProcess>(dir_, 1, simArgs);
  }
  bool Ready() const { return sim_->Ready(); }

  // The loop for `seconds` in `mode`: the terminal's minimum count ("1", "36"), or "video".
  std::optional<Slice> Run(double seconds, const std::string& mode) {
    const std::filesystem::path times = dir_ / "c_writes.txt";
    test::ChildProcess loop(test::BinDir() / "bench" / "kvor_c_loop",
                            {(dir_ / "ports" / "COM1").string(), std::to_string(baud_),
                             std::to_string(seconds), times.string(), mode},
                            dir_ / "c_loop.log");
    if (loop.Wait(seconds + 10.0) != 0) return std::nullopt;
    std::istringstream out(loop.Output());
    Slice slice;
    double cpu = 0.0;
    if (!(out >> slice.exchanges >> slice.wall >> cpu >> slice.switches) || slice.exchanges <= 0) {
      return std::nullopt;
    }
    slice.cpuMs = 1000.0 * cpu;
    std::ifstream written(times);
    for (long long ns = 0; written >> ns;) writes_.push_back(ns);
    return slice;
  }
  // The sensor's half of the loop's exchanges, over all slices (the simulator ends here).
  double SensorHalfMs() {
    sim_->Stop();
    return MeasureTurnaround(ReadSimLog(dir_ / "sim_writes.txt"), writes_, {}).answerMeanMs;
  }

 private:
  test::TempDir temp_{"c_loop"};
  std::filesystem::path dir_;
  int baud_;
  std::unique_ptr<test::SimProcess> sim_;
  std::vector<long long> writes_;
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// The program's slices against the C loop's, in turns: one slice of the program, then one of the
// loop in each of `modes`. Many short slices: the machine's state changes over seconds, so a slice
// of the program and the loops' slices after it meet much the same machine; the median of many
// such ratios repeats where that of a few longer slices did not.
// The program and the loop have a core of their own only as long as nothing else comes to it: the
// system may put other work there while they sleep between replies, and that work's use of the
// core's caches counts against whichever of the two it met. A turn in which other work took more
// than kOtherWorkShare of the core, in any of its slices, is dropped and made again, up to
// kMaxTurnsFactor times the turns wanted.
inline constexpr double kOtherWorkShare = 0.05;
inline constexpr int kMaxTurnsFactor = 3;

struct Pairing {
  struct Loop {
    std::vector<double> ratios;  // the program's CPU per exchange over the loop's, by turn
    double cpuMs = 0.0;
    double wall = 0.0;
    long long exchanges = 0;
    long long switches = 0;
  };
  std::vector<Loop> loops;  // by mode
  double sensorHalfMs = 0.0;
  int turns = 0;    // kept
  int dropped = 0;  // other work on the core
  bool Complete(int wanted) const { return turns == wanted; }
};

// How much of `core` other work took while `run` ran: its busy share less `ownMs` of CPU over
// the time it ran. 0 when the core is not the program's own (nothing to tell apart).
template <typename Run>
double OtherWork(int core, double& ownMs, Run run) {
  if (core < 0) {
    run();
    return 0.0;
  }
  const auto before = SampleCoreTicks();
  const long long start = MonotonicNs();
  run();
  const double wallMs = static_cast<double>(MonotonicNs() - start) / 1e6;
  const double busy = BusyShare(before, SampleCoreTicks(), core);
  return busy < 0.0 || wallMs <= 0.0 ? 0.0 : busy - ownMs / wallMs;
}

// `runProgram` runs the program for a slice's seconds; `exchangesSoFar` counts its exchanges.
inline std::optional<Pairing> PairWithCLoop(const std::function<void(double)>& runProgram,
                                            const std::function<long long()>& exchangesSoFar,
                                            const std::vector<std::string>& simArgs, int baudIndex,
                                            const std::vector<std::string>& modes, int turns,
                                            double sliceSeconds) {
  CLoopRig c(simArgs, baudIndex);
  if (!c.Ready()) return std::nullopt;
  const int core = SensorCore(2);
  Pairing pairing;
  pairing.loops.resize(modes.size());
  std::vector<CLoopRig::Slice> slices(modes.size());
  for (int attempt = 0; pairing.turns < turns && attempt < kMaxTurnsFactor * turns; ++attempt) {
    const long long before = exchangesSoFar();
    double cpuMs = 0.0;
    double others = OtherWork(core, cpuMs, [&] {
      const double cpuBefore = CpuSeconds();
      runProgram(sliceSeconds);
      cpuMs = 1000.0 * (CpuSeconds() - cpuBefore);
    });
    const auto exchanges = static_cast<double>(exchangesSoFar() - before);
    if (exchanges <= 0) return std::nullopt;
    for (std::size_t m = 0; m < modes.size(); ++m) {
      std::optional<CLoopRig::Slice> slice;
      double loopMs = 0.0;
      others = std::max(others, OtherWork(core, loopMs, [&] {
                          slice = c.Run(sliceSeconds, modes[m]);
                          loopMs = slice ? slice->cpuMs : 0.0;
                        }));
      if (!slice) return std::nullopt;
      slices[m] = *slice;
    }
    if (others > kOtherWorkShare) {
      ++pairing.dropped;
      continue;
    }
    ++pairing.turns;
    for (std::size_t m = 0; m < modes.size(); ++m) {
      const CLoopRig::Slice& slice = slices[m];
      Pairing::Loop& loop = pairing.loops[m];
      loop.ratios.push_back((cpuMs / exchanges) /
                            (slice.cpuMs / static_cast<double>(slice.exchanges)));
      loop.cpuMs += slice.cpuMs;
      loop.wall += slice.wall;
      loop.exchanges += slice.exchanges;
      loop.switches += slice.switches;
    }
  }
  pairing.sensorHalfMs = c.SensorHalfMs();
  if (pairing.turns == 0) return std::nullopt;
  return pairing;
}

// The loop's own figures under `name` ("c", "c36", ...), the ratio's median under `ratio`, its
// slices' spread beside it when `spread`. `perUnit` exchanges make the unit the figures are per.
inline void ReportLoop(benchmark::State& state, const Pairing::Loop& loop, const std::string& name,
                       const std::string& ratio, bool spread, const std::string& unit = "exchange",
                       double perUnit = 1.0) {
  const auto units = static_cast<double>(loop.exchanges) / perUnit;
  state.counters[name + "_cpu_ms_per_" + unit] = loop.cpuMs / units;
  state.counters[name + "_switches_per_" + unit] = static_cast<double>(loop.switches) / units;
  state.counters[ratio] = Median(loop.ratios);
  if (!spread) return;
  state.counters[ratio + "_min"] = *std::min_element(loop.ratios.begin(), loop.ratios.end());
  state.counters[ratio + "_max"] = *std::max_element(loop.ratios.begin(), loop.ratios.end());
}

// The pairing's own figures: the loop's simulator against its line time, and the turns kept and
// dropped. "c_valid" is 0 when the simulator was held up or other work came to the core so often
// that fewer turns than `wanted` were kept.
inline void ReportPairing(benchmark::State& state, const Pairing& pairing, int wanted,
                          double lineMs) {
  state.counters["c_answer_mean_ms"] = pairing.sensorHalfMs;
  state.counters["c_valid"] =
      SensorHalfValid(pairing.sensorHalfMs, lineMs) && pairing.Complete(wanted);
  state.counters["turns"] = pairing.turns;
  state.counters["turns_dropped"] = pairing.dropped;
}

}  // namespace kvor::bench
