// Run mode and video mode against kvor-mz-sim on a pseudo-terminal, through the real window
// (QtUi on the real forms, offscreen), the QSerialPort adapter and the Qt event pump:
//  - run-mode exchanges per second against the line's limit (baud / 10 / 72), with the
//    simulator's line-time model;
//  - the program's own time per exchange with the line time off (replies leave at once);
//  - run mode behind a USB-serial adapter whose latency timer is left at 16 ms or set to 1 ms;
//  - the program's turnaround: last reply byte readable to next request written (median, 99th
//    percentile, maximum);
//  - heap allocations per run-mode frame, with the real window and with the in-memory Ui;
//  - CPU used while run mode waits for a slow sensor;
//  - video cycles per second against the line's limit for one cycle (36 + 36 bytes, then four
//    times 36 + 128 bytes);
//  - a soak of 100 000 run-mode frames: resident memory after 1 000 and at the end;
//  - run mode with the line traced into a file, against the same without.
// Every run on a line with its time also gives the program's CPU time and context switches per
// exchange, the sensor's half of the exchanges against its line time ("valid" is 0 when it took
// more than 10 % longer: a busy machine held the simulator up), and, for run mode on the
// pseudo-terminal and for video mode at 115200, the same figures of the C reference loop
// (c_loop.c) in the same run and the program's as ratios to it.
// Figures only: nothing here asserts on time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "bench_support.h"
#include "c_loop_pairing.h"
#include "com232/port_setup.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "gui/ring_items.h"
#include "program/dispatch.h"
#include "program/identification.h"
#include "program/lifecycle.h"
#include "program/line_trace_file.h"
#include "support/fake_ui.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "turnaround.h"

namespace {

using kvor::bench::Allocations;
using kvor::bench::CpuSeconds;
using kvor::gui::Ctl;

// Counts the widgets the window paints (one paint event each).
class PaintCounter : public QObject {
 public:
  PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  long long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The real window, or the in-memory one (FakeUi) to see what the core alone costs.
struct Window {
  virtual ~Window() = default;
  virtual kvor::gui::Ui& ui() = 0;
};
struct RealWindow : Window {
  RealWindow() { window.show(); }
  kvor::gui::Ui& ui() override { return qt; }
  kvor::gui::MainWindow window;
  kvor::gui::QtUi qt{window.Panels()};
};
struct MemoryWindow : Window {
  kvor::gui::Ui& ui() override { return fake; }
  kvor::test::FakeUi fake;
};

// The simulated sensor on a pseudo-terminal (COM1), or behind a device server on a loopback TCP
// port.
enum class Link : std::uint8_t { Pty, Tcp };

std::unique_ptr<kvor::test::ChildProcess> StartSim(Link link, const std::filesystem::path& dir,
                                                   std::vector<std::string> args) {
  if (link == Link::Tcp) return std::make_unique<kvor::test::TcpSimProcess>(dir, std::move(args));
  return std::make_unique<kvor::test::SimProcess>(dir, 1, std::move(args));
}

struct LiveRig {
  LiveRig(std::vector<std::string> simArgs, int baudIndex, bool realWindow, Link link = Link::Pty)
      : dir(temp.path()),
        sim(StartSim(link, dir, WithWriteTimes(std::move(simArgs), dir))),
        window(realWindow ? std::unique_ptr<Window>(new RealWindow)
                          : std::unique_ptr<Window>(new MemoryWindow)),
        ports(dir),
        app(window->ui(), timed, pump) {
    kvor::gui::InitRingItems(app.ui);
    kvor::program::LoadDefaults(app);
    app.Link.BaudIndex = baudIndex;
    if (link == Link::Tcp) {
      const auto* tcp = static_cast<kvor::test::TcpSimProcess*>(sim.get());
      app.Link.CommType = 1;
      app.Link.IpAddress = "127.0.0.1";
      app.Link.TcpPortText = std::to_string(tcp->Port());
      ok = tcp->Ready();
    } else {
      ok = static_cast<kvor::test::SimProcess*>(sim.get())->Ready();
    }
    ok = ok && kvor::com232::OpenSerialPort(app, 1, baudIndex) == 0;
    if (ok) kvor::program::ConnectSensor(app, 1);
    ok = ok && !app.ui.IsDimmed(Ctl::MainRun);
  }
  // Runs the button's loop for `seconds`; returns the wall time it ran.
  double RunFor(Ctl button, double seconds) {
    QTimer::singleShot(static_cast<int>(seconds * 1000),
                       [this] { app.StopFlag = kvor::app::StopState::Stopped; });
    const double start = pump.Timer();
    kvor::program::Dispatch(app, button, kvor::gui::Event::Commit);
    return pump.Timer() - start;
  }

  kvor::test::TempDir temp{"live_bench"};
  std::filesystem::path dir;
  std::unique_ptr<kvor::test::ChildProcess> sim;
  std::unique_ptr<Window> window;
  kvor::com232::QtSerialPorts ports;
  kvor::bench::TimedPorts timed{ports};
  kvor::app::QtEventPump pump;
  kvor::app::App app;
  bool ok = false;

  static std::vector<std::string> WithWriteTimes(std::vector<std::string> args,
                                                 const std::filesystem::path& dir) {
    args.emplace_back("--write-times");
    args.emplace_back((dir / "sim_writes.txt").string());
    for (std::string& a : kvor::bench::SensorCoreArgs()) args.push_back(std::move(a));
    return args;
  }
  // Ends the simulator and measures the turnaround of the requests recorded. A gap between two
  // requests longer than three of the longest exchanges (a video block) is a stall.
  kvor::bench::Turnaround StopAndMeasure() {
    sim->Stop();
    const double longest = (36.0 + 128.0) * 10.0 / kvor::com232::BaudOf(app.Link.BaudIndex);
    return kvor::bench::MeasureTurnaround(kvor::bench::ReadSimLog(dir / "sim_writes.txt"),
                                          timed.Writes(), timed.Reads(),
                                          std::max(0.2, 3.0 * longest));
  }
};

// The figures of each exchange's two halves, the same for run mode and video mode.
void ReportTurnaround(benchmark::State& state, const kvor::bench::Turnaround& t,
                      const kvor::bench::TimedPorts& timed) {
  state.counters["turnaround_median_ms"] = t.medianMs;
  state.counters["turnaround_p99_ms"] = t.p99Ms;
  state.counters["turnaround_max_ms"] = t.maxMs;
  state.counters["own_median_ms"] = t.ownMedianMs;
  state.counters["own_p99_ms"] = t.ownP99Ms;
  state.counters["write_call_median_ms"] = timed.WriteCallMedianMs();
  state.counters["answer_mean_ms"] = t.answerMeanMs;
  state.counters["answer_p99_ms"] = t.answerP99Ms;
  state.counters["pickup_median_ms"] = t.pickupMedianMs;
  state.counters["pickup_mean_ms"] = t.pickupMeanMs;
  state.counters["stalls"] = static_cast<double>(t.stalls);
}

std::vector<std::string> SimArgs(int baudIndex, bool lineTime) {
  std::vector<std::string> args = {"--answer-time", "0", "--baud-index", std::to_string(baudIndex)};
  if (!lineTime) args.emplace_back("--no-line-time");
  return args;
}

inline constexpr int kRunTurns = 80;
inline constexpr int kVideoTurns = 80;

// Run mode against the plain loop (VMIN 1, as cfmakeraw leaves it) and beside it the same loop
// reading whole replies (VMIN 36). Returns the plain loop's exchanges per second (0 when it could
// not run).
double PairRunMode(benchmark::State& state, LiveRig& rig, const std::vector<std::string>& simArgs,
                   int baudIndex) {
  const auto pairing = kvor::bench::PairWithCLoop(
      [&rig](double seconds) { rig.RunFor(Ctl::MainRun, seconds); },
      [&rig] { return static_cast<long long>(rig.app.Line.RepliesReceived); }, simArgs, baudIndex,
      {"1", "36"}, kRunTurns, 0.3);
  if (!pairing) return 0.0;
  const double lineMs = 72.0 * 10.0 / kvor::com232::BaudOf(baudIndex) * 1000.0;
  kvor::bench::ReportLoop(state, pairing->loops[0], "c", "cpu_ratio_to_c", true);
  kvor::bench::ReportLoop(state, pairing->loops[1], "c36", "cpu_ratio_to_c36", false);
  kvor::bench::ReportPairing(state, *pairing, kRunTurns, lineMs);
  const double perS = static_cast<double>(pairing->loops[0].exchanges) / pairing->loops[0].wall;
  state.counters["c_per_s"] = perS;
  return perS;
}

// Run mode for a few seconds: exchanges per second, time and allocations per exchange, and the
// turnaround. Arguments: baud index, line time on (1) or off (0), real window (1) or in-memory
// Ui (0), a USB adapter's latency timer in ms (0: no adapter), the sensor on a pty (0) or behind a
// device server on a loopback TCP port (1), the line traced into a file (1) or not (0).
void BM_RunMode(benchmark::State& state) {
  kvor::bench::Qt();
  const int baudIndex = static_cast<int>(state.range(0));
  const bool lineTime = state.range(1) != 0;
  std::vector<std::string> args = SimArgs(baudIndex, lineTime);
  if (state.range(3) > 0) {
    args.emplace_back("--adapter-latency");
    args.emplace_back(std::to_string(state.range(3)));
  }
  LiveRig rig(args, baudIndex, state.range(2) != 0, state.range(4) != 0 ? Link::Tcp : Link::Pty);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  if (state.range(5) != 0 &&
      !kvor::program::StartLineTrace(rig.app, rig.dir / "line_trace.txt").ok()) {
    state.SkipWithError("trace file not made");
    return;
  }
  rig.RunFor(Ctl::MainRun, 0.5);  // warm up: the containers reach their sizes
  double wall = 0.0;
  double cpu = 0.0;
  long long exchanges = 0;
  long long allocations = 0;
  long long switches = 0;
  const PaintCounter painted;
  rig.timed.Record(true);
  for (auto _ : state) {
    const std::uint32_t replies = rig.app.Line.RepliesReceived;
    const long long allocBefore = Allocations().load();
    const double cpuBefore = CpuSeconds();
    const long long switchesBefore = kvor::bench::ContextSwitches();
    wall += rig.RunFor(Ctl::MainRun, 3.0);
    cpu += CpuSeconds() - cpuBefore;
    switches += kvor::bench::ContextSwitches() - switchesBefore;
    allocations += Allocations().load() - allocBefore;
    exchanges += rig.app.Line.RepliesReceived - replies;
  }
  rig.timed.Record(false);
  const long long paints = painted.paints;
  // The reference, paired in this run: the same exchange from the plain C loop.
  const double cPerS = lineTime && state.range(3) == 0 && state.range(4) == 0
                           ? PairRunMode(state, rig, args, baudIndex)
                           : 0.0;
  const kvor::bench::Turnaround turnaround = rig.StopAndMeasure();
  // The rates compared are both the loops' own, their starts and ends left out.
  if (cPerS > 0.0) state.counters["rate_ratio_to_c"] = turnaround.steadyPerS / cPerS;
  ReportTurnaround(state, turnaround, rig.timed);
  const double limit = kvor::com232::BaudOf(baudIndex) / 10.0 / 72.0;
  state.counters["exchanges_per_s"] = exchanges / wall;
  state.counters["steady_per_s"] = turnaround.steadyPerS;
  const double perExchange = 1.0 / static_cast<double>(std::max(1LL, exchanges));
  state.counters["cpu_ms_per_exchange"] = 1000.0 * cpu * perExchange;
  state.counters["widget_paints_per_s"] = static_cast<double>(paints) / wall;
  state.counters["switches_per_exchange"] = static_cast<double>(switches) * perExchange;
  if (lineTime) {
    const double lineMs = 72.0 * 10.0 / kvor::com232::BaudOf(baudIndex) * 1000.0;
    state.counters["line_limit_per_s"] = limit;
    state.counters["percent_of_limit"] = 100.0 * exchanges / wall / limit;
    state.counters["steady_percent_of_limit"] = 100.0 * turnaround.steadyPerS / limit;
    state.counters["line_time_ms"] = lineMs;
    state.counters["valid"] = kvor::bench::SensorHalfValid(turnaround.answerMeanMs, lineMs);
  } else {
    state.counters["ms_per_exchange"] = 1000.0 * wall * perExchange;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) * perExchange;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_RunMode)
    ->ArgNames({"baud", "line", "window", "adapter_ms", "tcp", "trace"})
    ->Args({1, 1, 1, 0, 0, 0})
    ->Args({1, 1, 0, 0, 0, 0})
    ->Args({4, 1, 1, 0, 0, 0})
    ->Args({4, 1, 1, 0, 0, 1})
    ->Args({4, 1, 0, 0, 0, 0})
    ->Args({4, 0, 1, 0, 0, 0})
    ->Args({4, 0, 1, 0, 0, 1})
    ->Args({4, 0, 0, 0, 0, 0})
    ->Args({4, 1, 1, 1, 0, 0})
    ->Args({4, 1, 1, 16, 0, 0})
    ->Args({1, 1, 1, 0, 1, 0})
    ->Args({4, 1, 1, 0, 1, 0})
    ->Args({4, 0, 0, 0, 1, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Run mode against a sensor that takes half a second to answer: the CPU the wait costs.
void BM_RunModeWaiting(benchmark::State& state) {
  kvor::bench::Qt();
  LiveRig rig({"--answer-time", "0.5"}, 1, true);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  double wall = 0.0;
  double cpu = 0.0;
  for (auto _ : state) {
    const double cpuBefore = CpuSeconds();
    wall += rig.RunFor(Ctl::MainRun, 3.0);
    cpu += CpuSeconds() - cpuBefore;
  }
  state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_RunModeWaiting)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Video mode: cycles per second against the line's limit for one cycle.
void BM_VideoMode(benchmark::State& state) {
  kvor::bench::Qt();
  const int baudIndex = static_cast<int>(state.range(0));
  LiveRig rig(SimArgs(baudIndex, true), baudIndex, true);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  double wall = 0.0;
  double cpu = 0.0;
  long long switches = 0;
  long long cycles = 0;
  rig.timed.Record(true);
  for (auto _ : state) {
    const std::uint32_t replies = rig.app.Line.RepliesReceived;  // one line check a cycle
    const double cpuBefore = CpuSeconds();
    const long long switchesBefore = kvor::bench::ContextSwitches();
    wall += rig.RunFor(Ctl::MainVideo, 4.0);
    cpu += CpuSeconds() - cpuBefore;
    switches += kvor::bench::ContextSwitches() - switchesBefore;
    cycles += rig.app.Line.RepliesReceived - replies;
  }
  rig.timed.Record(false);
  // The reference, paired in this run at 115200: the same cycle from the C loop. Slices of half a
  // second hold some eight cycles there (at 19200 one, too few to pair); the exchanges are
  // counted, five a cycle, so that a cycle cut off at a slice's end weighs what it did.
  const double cycleBytes = 36 + 36 + 4 * (36 + 128);
  const double meanLineMs = cycleBytes / 5.0 * 10.0 / kvor::com232::BaudOf(baudIndex) * 1000.0;
  std::optional<kvor::bench::Pairing> pairing;
  if (baudIndex == 4) {
    pairing =
        kvor::bench::PairWithCLoop([&rig](double seconds) { rig.RunFor(Ctl::MainVideo, seconds); },
                                   [&rig] { return rig.timed.Written(); }, SimArgs(baudIndex, true),
                                   baudIndex, {"video"}, kVideoTurns, 0.5);
  }
  if (pairing) {
    kvor::bench::ReportLoop(state, pairing->loops[0], "c", "cpu_ratio_to_c", true, "cycle", 5.0);
    kvor::bench::ReportPairing(state, *pairing, kVideoTurns, meanLineMs);
  }
  // Five exchanges a cycle: the program's turnaround and the sensor's half of each.
  const kvor::bench::Turnaround turnaround = rig.StopAndMeasure();
  ReportTurnaround(state, turnaround, rig.timed);
  const double limit = kvor::com232::BaudOf(baudIndex) / 10.0 / cycleBytes;
  state.counters["cycles_per_s"] = cycles / wall;
  state.counters["line_limit_per_s"] = limit;
  state.counters["percent_of_limit"] = 100.0 * cycles / wall / limit;
  state.counters["steady_percent_of_limit"] = 100.0 * turnaround.steadyPerS / 5.0 / limit;
  const double perCycle = 1.0 / static_cast<double>(std::max(1LL, cycles));
  state.counters["cpu_ms_per_cycle"] = 1000.0 * cpu * perCycle;
  state.counters["switches_per_cycle"] = static_cast<double>(switches) * perCycle;
  // The sensor's half of the five exchanges a cycle, on average: 36 + 36 bytes, then four times
  // 36 + 128.
  state.counters["line_time_ms"] = meanLineMs;
  state.counters["valid"] = kvor::bench::SensorHalfValid(turnaround.answerMeanMs, meanLineMs);
}
BENCHMARK(BM_VideoMode)
    ->ArgName("baud")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The resident set of this process in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// A soak: 100 000 run-mode frames at 115200 baud, the line time off so that it takes a minute,
// not an hour; with the real window and with the in-memory Ui. Resident memory after the first
// 1 000 frames, after a tenth, half and all of them: nothing of ours grows with the frames. With
// the real window the style's pixmap cache (Qt's QPixmapCache, capped at 10 MiB) fills over the
// first hundred thousand frames; the longer run shows where it levels off.
void BM_RunModeSoak(benchmark::State& state) {
  kvor::bench::Qt();
  constexpr std::uint32_t kEarly = 1000;
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  LiveRig rig(SimArgs(4, false), 4, state.range(1) != 0);
  if (!rig.ok) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  long early = 0;
  long tenth = 0;
  long half = 0;
  long late = 0;
  std::uint32_t done = 0;
  for (auto _ : state) {
    const std::uint32_t start = rig.app.Line.RepliesReceived;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      done = rig.app.Line.RepliesReceived - start;
      if (early == 0 && done >= kEarly) early = ResidentKiB();
      if (tenth == 0 && done >= frames / 10) tenth = ResidentKiB();
      if (half == 0 && done >= frames / 2) half = ResidentKiB();
      if (done >= frames) rig.app.StopFlag = kvor::app::StopState::Stopped;
    });
    watch.start();
    kvor::program::Dispatch(rig.app, Ctl::MainRun, kvor::gui::Event::Commit);
    late = ResidentKiB();
  }
  state.counters["frames"] = done;
  state.counters["rss_kib_at_1000"] = static_cast<double>(early);
  state.counters["rss_kib_at_tenth"] = static_cast<double>(tenth);
  state.counters["rss_kib_at_half"] = static_cast<double>(half);
  state.counters["rss_kib_at_end"] = static_cast<double>(late);
  state.counters["rss_growth_kib"] = static_cast<double>(late - early);
}
BENCHMARK(BM_RunModeSoak)
    ->ArgNames({"frames", "window"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({400000, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
