// kvor-mz-cli run at 115200 baud, as a plant runs it: frames per second printed, and with --mqtt
// published to a mosquitto broker on loopback and read back by a subscriber, against the line's
// limit (36 bytes each way, ten bits a byte). One run of a few seconds each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "support/mqtt/mqtt_broker.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kTopic = "bench/line1";
constexpr double kSeconds = 5.0;
constexpr int kBaud = 115200;

// "elapsed_s": of each JSON line the tool printed, in order.
std::vector<double> ElapsedOf(const std::string& log) {
  std::vector<double> times;
  std::istringstream in(log);
  constexpr std::string_view kKey = "\"elapsed_s\": ";
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(kKey);
    if (line.starts_with("{") && at != std::string::npos) {
      times.push_back(std::stod(line.substr(at + kKey.size())));
    }
  }
  return times;
}

// Arguments: MQTT off (0) or on (1), QoS.
void BM_CliRunStream(benchmark::State& state) {
  const bool mqtt = state.range(0) != 0;
  const int qos = static_cast<int>(state.range(1));
  const kvor::test::TempDir dir("stream_bench");
  std::vector<std::string> simArgs = {"--answer-time", "0", "--baud", std::to_string(kBaud)};
  for (std::string& a : kvor::bench::SensorCoreArgs()) simArgs.push_back(std::move(a));
  kvor::test::SimProcess sim(dir.path(), 1, simArgs);
  if (!sim.Ready()) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  std::unique_ptr<kvor::test::MqttBroker> broker;
  std::unique_ptr<kvor::test::MqttSubscriber> sub;
  std::vector<std::string> args = {"run",       "--json",
                                   "--port",    (dir / "ports/COM1").string(),
                                   "--baud",    std::to_string(kBaud),
                                   "--seconds", std::to_string(kSeconds)};
  if (mqtt) {
    broker = std::make_unique<kvor::test::MqttBroker>(dir.path());
    if (!broker->Ready()) {
      state.SkipWithError("broker not started");
      return;
    }
    sub = std::make_unique<kvor::test::MqttSubscriber>(broker->Port(), kTopic);
    if (!sub->WaitSubscribed(5)) {
      state.SkipWithError("subscriber not subscribed");
      return;
    }
    args.insert(args.end(),
                {"--mqtt", "mqtt://127.0.0.1:" + std::to_string(broker->Port()) + "/" + kTopic,
                 "--mqtt-qos", std::to_string(qos)});
  }
  std::vector<double> elapsed;
  std::size_t arrived = 0;
  int code = -1;
  for (auto _ : state) {
    kvor::test::ChildProcess tool(kvor::test::BinDir() / "kvor-mz-cli", args, dir / "tool.log");
    code = tool.Wait(kSeconds + 30);
    elapsed = ElapsedOf(kvor::test::ReadAll(dir / "tool.log"));
    if (sub) {
      sub->WaitFor(elapsed.size(), 10);
      arrived = sub->Messages().size();
    }
  }
  if (code != 0 || elapsed.size() < 2) {
    state.SkipWithError("the tool did not run to the end");
    return;
  }
  const double span = elapsed.back() - elapsed.front();
  const double frames = static_cast<double>(elapsed.size() - 1) / span;
  const double limit = kBaud / 10.0 / 72.0;
  state.counters["frames_per_s"] = frames;
  state.counters["line_limit_per_s"] = limit;
  state.counters["percent_of_limit"] = 100.0 * frames / limit;
  if (mqtt) {
    // Every frame published arrived: the rate published is the rate measured, unless some were
    // lost, which the count says.
    state.counters["published_per_s"] = frames *
                                        static_cast<double>(std::min(arrived, elapsed.size())) /
                                        static_cast<double>(elapsed.size());
    state.counters["frames_not_arrived"] = static_cast<double>(elapsed.size()) -
                                           static_cast<double>(std::min(arrived, elapsed.size()));
  }
}
BENCHMARK(BM_CliRunStream)
    ->ArgNames({"mqtt", "qos"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
