// Link figures against kvor-mz-sim on a pseudo-terminal, through the production serial layer and
// event pump:
//  - exchanges per second of the 36-byte request/reply cycle, against the line's limit
//    (36 bytes out and 36 back at 10 bits a byte);
//  - CPU time used per second of waiting for a reply that does not come;
//  - heap allocations per exchange;
//  - the X-FLASH table write of a sensor from sub-version 318 (information block, 8 erases, 256
//    blocks), against its fixed pauses plus the line time of its frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "bench_support.h"
#include "calib/calib_panel.h"
#include "calib/xflash.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "program/lifecycle.h"
#include "support/fake_ui.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

void* operator new(std::size_t size) {
  kvor::bench::Allocations().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using kvor::bench::CpuSeconds;
using kvor::bench::Qt;

struct Rig {
  explicit Rig(std::vector<std::string> simArgs, int baudIndex)
      : sim(dir.path(), 1, WithSensorCore(std::move(simArgs))),
        ports(dir.path()),
        app(ui, ports, pump) {
    kvor::program::LoadDefaults(app);
    app.Link.BaudIndex = baudIndex;
    ok = sim.Ready() && kvor::com232::OpenSerialPort(app, 1, baudIndex) == 0;
  }
  static std::vector<std::string> WithSensorCore(std::vector<std::string> args) {
    for (std::string& a : kvor::bench::SensorCoreArgs()) args.push_back(std::move(a));
    return args;
  }
  kvor::test::TempDir dir{"bench"};
  kvor::test::SimProcess sim;
  kvor::test::FakeUi ui;
  kvor::com232::QtSerialPorts ports;
  kvor::app::QtEventPump pump;
  kvor::app::App app;
  bool ok = false;
};

// One measurement exchange after another, as run mode does.
void BM_ExchangeCycle(benchmark::State& state) {
  Qt();
  const int baudIndex = static_cast<int>(state.range(0));
  Rig rig({"--answer-time", "0", "--baud-index", std::to_string(baudIndex)}, baudIndex);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  kvor::com232::CheckLine(rig.app);  // warm up the port and the event loop
  long long exchanges = 0;
  long long failures = 0;
  const long long allocBefore = kvor::bench::Allocations().load();
  const double wallBefore = rig.pump.Timer();
  for (auto _ : state) {
    if (kvor::com232::CheckLine(rig.app) == 8)
      ++exchanges;
    else
      ++failures;
  }
  const double wall = rig.pump.Timer() - wallBefore;
  const double limit = kvor::com232::BaudOf(baudIndex) / (72.0 * 10.0);
  state.counters["exchanges_per_s"] = exchanges / wall;
  state.counters["line_limit_per_s"] = limit;
  state.counters["ratio_to_limit"] = exchanges / wall / limit;
  state.counters["allocs_per_exchange"] =
      static_cast<double>(kvor::bench::Allocations().load() - allocBefore) /
      std::max(1LL, exchanges);
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ExchangeCycle)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Waiting for a reply that never comes: the 1.5 s time-out of the echo check.
void BM_WaitingForSilentSensor(benchmark::State& state) {
  Qt();
  Rig rig({"--silent"}, 1);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    const double c0 = CpuSeconds();
    const double w0 = rig.pump.Timer();
    benchmark::DoNotOptimize(kvor::com232::EchoCheck(rig.app, 1));
    cpu += CpuSeconds() - c0;
    wall += rig.pump.Timer() - w0;
  }
  state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
  state.counters["wait_s"] = wall / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaitingForSilentSensor)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole X-FLASH write of the newer form: 0x17 and its read-back (0x18), 8 x 0xB4 with 0.1 s
// after each, 256 x 0xB6 with 0.01 s after each. The least it can take is those pauses plus 266
// exchanges of 36 bytes out and 36 back at 10 bits a byte.
void BM_XFlashTableWrite(benchmark::State& state) {
  Qt();
  const int baudIndex = static_cast<int>(state.range(0));
  Rig rig({"--answer-time", "0", "--baud-index", std::to_string(baudIndex), "--sub-version", "318"},
          baudIndex);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  rig.app.Sensor.HardwareSubVersion = 318;
  rig.app.Profile = kvor::wire::ProfileOf(rig.app.Sensor);
  for (std::size_t i = 0; i < rig.app.Calib.CalibrationWords.size(); ++i) {
    rig.app.Calib.CalibrationWords[i] = static_cast<std::uint16_t>(i * 31);
  }
  rig.app.Calib.CalibrationLoaded = true;  // as a calibration file leaves it
  kvor::calib::XFlashWritePlan plan;
  plan.info = true;
  plan.table = true;
  plan.block = kvor::calib::InfoFromFields(rig.app);
  kvor::com232::CheckLine(rig.app);  // warm up the port and the event loop
  constexpr int kExchanges = 1 + 1 + 8 + 256;
  const double pauses = 8 * 0.1 + 256 * 0.01;
  const double lineTime = kExchanges * 72.0 * 10.0 / kvor::com232::BaudOf(baudIndex);
  double wall = 0.0;
  long long failures = 0;
  for (auto _ : state) {
    const double start = rig.pump.Timer();
    kvor::calib::WriteXFlash(rig.app, plan);
    wall += rig.pump.Timer() - start;
    if (rig.ui.StatusLine() != "XF-write successful!") ++failures;
  }
  const double perWrite = wall / static_cast<double>(state.iterations());
  state.counters["write_s"] = perWrite;
  state.counters["pauses_plus_line_s"] = pauses + lineTime;
  state.counters["ratio_to_limit"] = perWrite / (pauses + lineTime);
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_XFlashTableWrite)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
