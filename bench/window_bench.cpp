// The window's side of a frame, without a sensor: what showing one costs (Ui::ShowReadout through
// QtUi: the widgets take the values, the graphs their data) apart from the painting, and the same
// with the window painting at its own pace in between, at run mode's pace at 115200 baud (a frame
// every 6 ms). CPU time and allocations (operator new) per frame. Figures only.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <vector>

#include "app/readout.h"
#include "bench_support.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"

namespace {

using kvor::bench::Allocations;
using kvor::bench::CpuSeconds;
namespace gui = kvor::gui;

constexpr double kFrameSeconds = 72.0 * 10.0 / 115200.0;

// Run mode's frames: every display changes, the roll graph takes a step, the output lights and
// the measured value's colour follow the value.
class Frames {
 public:
  gui::Readout Next() {
    ++frame_;
    const int value = 400 + frame_ % 200;
    std::move(history_.begin() + 6, history_.end(), history_.begin());
    for (int t = 0; t < 6; ++t) history_[history_.size() - 6 + static_cast<std::size_t>(t)] = value;
    gui::Readout r;
    gui::Readout::Displays& d = r.displays.emplace();
    d.leftEdge = value - 30;
    d.rightEdge = value + 30;
    d.measuredValue = value;
    d.measuredMm = value / 100.0;
    d.analogDecimals = 3;
    d.analog1 = value / 1000.0;
    d.analog2 = value / 900.0;
    d.analog3 = value / 1100.0;
    d.linePixels = 1024;
    d.evalBegin = 10;
    d.evalEnd = 1000;
    d.position = value;
    d.shadow = std::pair<double, double>{value - 30.0, value + 30.0};
    d.out0 = value > 500;
    d.out1 = value < 450;
    r.roll = gui::Readout::Roll{gui::Graph::RollGraph, 0.0, 1024.0, history_, 6, 101, colors_};
    r.measuredColor = value > 550 ? gui::kRed : gui::kDarkGreen;
    return r;
  }

 private:
  int frame_ = 0;
  std::vector<double> history_ = std::vector<double>(600, 500.0);
  std::array<gui::Rgb, 6> colors_ = {gui::kDarkGreen, gui::kDarkGreen, gui::kBlack,
                                     gui::kRed,       gui::kRed,       gui::kRed};
};

// Argument: 0, the frames alone (no event processing: nothing is painted); 1, a frame every tick
// of a timer at run mode's pace at 115200 baud, the event loop waiting in between as run mode's
// wait does, so that the window paints at its own pace.
void BM_ShowReadout(benchmark::State& state) {
  kvor::bench::Qt();
  const bool painted = state.range(0) != 0;
  gui::MainWindow window;
  window.show();
  gui::QtUi ui{window.Panels()};
  Frames frames;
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
