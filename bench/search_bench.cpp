// The connection dialog's search for sensors through the production serial layer and event pump,
// against kvor-mz-sim on pseudo-terminals: the whole search of 4 ports at 5 rates each where
// nothing answers (every try waiting its whole wait), with the quick tries the dialog makes and
// with the full reply time-out for each; and the same 4 ports with a sensor at 115200 on the
// last, found at the last rate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "bench_support.h"
#include "com232/qt/qt_serial_ports.h"
#include "program/lifecycle.h"
#include "program/sensor_scan.h"
#include "support/fake_ui.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPorts = 4;

struct SearchRig {
  // COM1..COM4, silent, but for a sensor at 115200 on COM4 when `lastAnswers`.
  explicit SearchRig(bool lastAnswers) : ports(dir.path()), app(ui, ports, pump) {
    for (int n = 1; n <= kPorts; ++n) {
      std::vector<std::string> args = {"--silent"};
      if (lastAnswers && n == kPorts) args = {"--baud", "115200"};
      sims.push_back(std::make_unique<kvor::test::SimProcess>(dir.path(), n, args));
      ok = ok && sims.back()->Ready();
      plan.targets.push_back({n, "COM" + std::to_string(n), {}, false});
    }
    kvor::program::LoadDefaults(app);
    plan.firstBaudIndex = 1;
  }
  kvor::test::TempDir dir{"bench_search"};
  std::vector<std::unique_ptr<kvor::test::SimProcess>> sims;
  kvor::test::FakeUi ui;
  kvor::com232::QtSerialPorts ports;
  kvor::app::QtEventPump pump;
  kvor::app::App app;
  kvor::program::ScanPlan plan;
  bool ok = true;
};

void Search(benchmark::State& state, bool lastAnswers, bool quick) {
  kvor::bench::Qt();
  SearchRig rig(lastAnswers);
  if (!rig.ok) {
    state.SkipWithError("simulators not reachable");
    return;
  }
  rig.plan.quickTries = quick;
  std::size_t found = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const double start = rig.pump.Timer();
    found = kvor::program::ScanForSensors(rig.app, rig.plan).found.size();
    seconds = rig.pump.Timer() - start;
  }
  state.counters["search_s"] = seconds;
  state.counters["tries"] = kPorts * 5;
  state.counters["found"] = static_cast<double>(found);
  state.counters["wait_9600_s"] = quick ? kvor::program::QuickWaitAt(0) : kvor::app::kReplyTimeout;
  state.counters["wait_115200_s"] =
      quick ? kvor::program::QuickWaitAt(4) : kvor::app::kReplyTimeout;
}

void BM_SearchFourSilentPortsQuickTries(benchmark::State& state) {
  Search(state, false, true);
}
void BM_SearchFourSilentPortsFullTimeOut(benchmark::State& state) {
  Search(state, false, false);
}
void BM_SearchSensorAt115200OnTheLastPort(benchmark::State& state) {
  Search(state, true, true);
}

}  // namespace

BENCHMARK(BM_SearchFourSilentPortsQuickTries)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_SearchFourSilentPortsFullTimeOut)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_SearchSensorAt115200OnTheLastPort)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
