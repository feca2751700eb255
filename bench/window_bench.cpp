// The window's side of a frame, without a sensor: what showing one costs (Ui::ShowReadout through
// QtUi: the widgets take the values, the graphs their data) apart from the painting, and the same
// with the window painting at its own pace in between, at run mode's pace at 115200 baud (a frame
// every 6 ms). CPU time and allocations (operator new) per frame. Figures only.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "bench_support.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "support/run_frames.h"

namespace {

using kvor::bench::Allocations;
using kvor::bench::CpuSeconds;
namespace gui = kvor::gui;

constexpr double kFrameSeconds = 72.0 * 10.0 / 115200.0;

// Argument: 0, the frames alone (no event processing: nothing is painted); 1, a frame every tick
// of a timer at run mode's pace at 115200 baud, the event loop waiting in between as run mode's
// wait does, so that the window paints at its own pace.
void BM_ShowReadout(benchmark::State& state) {
  kvor::bench::Qt();
  const bool painted = state.range(0) != 0;
  gui::MainWindow window;
  window.show();
  gui::QtUi ui{window.Panels()};
  kvor::test::RunFrames frames;
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 200) QCoreApplication::processEvents();
  for (int i = 0; i < 100; ++i) ui.ShowReadout(frames.Next());  // the containers reach their sizes
  // One timer for the whole run: its ticks cost no allocation of their own.
  QTimer pace;
  pace.setTimerType(Qt::PreciseTimer);
  long long ticks = 0;
  QObject::connect(&pace, &QTimer::timeout, [&ticks] { ++ticks; });
  pace.start(static_cast<int>(kFrameSeconds * 1000.0 + 0.5));
  const int count = painted ? 500 : 5000;
  double cpu = 0.0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long allocBefore = Allocations().load();
    const double cpuBefore = CpuSeconds();
    for (int i = 0; i < count; ++i) {
      for (const long long tick = ticks; painted && ticks == tick;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      ui.ReplyTaken();
      const gui::Readout r = frames.Next();
      ui.ShowReadout(r);
      ui.RequestWritten();
    }
    cpu += CpuSeconds() - cpuBefore;
    allocations += Allocations().load() - allocBefore;
  }
  const double frameCount = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / frameCount;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frameCount;
}
BENCHMARK(BM_ShowReadout)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
