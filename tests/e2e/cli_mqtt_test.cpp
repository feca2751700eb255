// kvor-mz-cli run --mqtt against kvor-mz-sim and a real mosquitto broker, both on loopback, read
// back by a subscriber: every frame arrives as the object run --json prints, a broker that cannot
// be reached stops the command before the sensor hears anything, a lost broker is connected again
// while measuring goes on and what could not be published is counted, TLS, and the user's
// password neither on the command line, nor in the process's environment, nor in any message.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/mqtt/mqtt_broker.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::MqttBroker;
using test::MqttSubscriber;
using test::ReadAll;

constexpr int kOk = 0, kPort = 3, kUnpublished = 8;
constexpr const char* kTopic = "plant/line1/sensor1";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tool's own messages (stderr) and its rows (stdout) share the child's log.
std::vector<std::string> Rows(const std::string& log) {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(log)) {
    if (!line.starts_with("kvor-mz-cli:")) rows.push_back(line);
  }
  return rows;
}

std::string Messages(const std::string& log) {
  std::string messages;
  for (const std::string& line : Lines(log)) {
    if (line.starts_with("kvor-mz-cli:")) messages += line + '\n';
  }
  return messages;
}

std::string Url(const MqttBroker& broker, const char* scheme = "mqtt") {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(broker.Port()) + "/" + kTopic;
}

// What a command prints, all of it.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool WaitUntil(double seconds, const auto& done) {
  for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

enum class Link { Pty, Tcp };

// A simulated sensor on a pseudo-terminal or behind its device server; `Port()` is the value of
// the tool's --port.
class Sensor {
 public:
  Sensor(Link link, const fs::path& dir, std::vector<std::string> args) {
    if (link == Link::Pty) {
      pty_ = std::make_unique<test::SimProcess>(dir, 1, std::move(args));
      ready_ = pty_->Ready();
      port_ = (dir / "ports" / "COM1").string();
    } else {
      tcp_ = std::make_unique<test::TcpSimProcess>(dir, std::move(args));
      ready_ = tcp_->Ready();
      port_ = "tcp://127.0.0.1:" + std::to_string(tcp_->Port());
    }
  }
  bool Ready() const { return ready_; }
  const std::string& Port() const { return port_; }
  std::string Output() const { return pty_ ? pty_->Output() : tcp_->Output(); }

 private:
  std::unique_ptr<test::SimProcess> pty_;
  std::unique_ptr<test::TcpSimProcess> tcp_;
  bool ready_ = false;
  std::string port_;
};

// The tool as a child process: `run --json --port PORT ARGS...`, its environment `env`.
std::unique_ptr<ChildProcess> StartRun(const fs::path& log, const std::string& port,
                                       const std::vector<std::string>& args,
                                       const std::vector<std::string>& env = {}) {
  std::vector<std::string> all = {"run", "--json", "--port", port};
  all.insert(all.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(test::BinDir() / "kvor-mz-cli", all, log, env);
}

class CliMqtt : public ::testing::TestWithParam<Link> {};
INSTANTIATE_TEST_SUITE_P(Links, CliMqtt, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const ::testing::TestParamInfo<Link>& info) {
                           return info.param == Link::Pty ? "Pty" : "Tcp";
                         });

TEST_P(CliMqtt, EveryFrameArrivesAsTheObjectRunPrints) {
  const test::TempDir dir("cli_mqtt");
  const Sensor sim(GetParam(), dir.path(), {"--sub-version", "318"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  for (const char* qos : {"0", "1"}) {
    MqttSubscriber sub(broker.Port(), kTopic);
    ASSERT_TRUE(sub.WaitSubscribed(5));
    const fs::path log = dir / (std::string("qos") + qos + ".log");
    auto tool =
        StartRun(log, sim.Port(), {"--count", "25", "--mqtt", Url(broker), "--mqtt-qos", qos});
    ASSERT_EQ(tool->Wait(30), kOk) << ReadAll(log);
    const std::vector<std::string> rows = Rows(ReadAll(log));
    ASSERT_EQ(rows.size(), 25u) << ReadAll(log);
    ASSERT_TRUE(sub.WaitFor(25, 10)) << sub.Messages().size();
    EXPECT_EQ(sub.Messages(), rows) << "QoS " << qos;
    EXPECT_EQ(nlohmann::json::parse(sub.Messages().back()).at("frame"), 25);
  }
}

// The broker comes first: a stream that cannot reach it never starts measuring.
TEST(CliMqtt, ABrokerThatCannotBeReachedEndsWithExitCode3BeforeTheSensorHearsAnything) {
  const test::TempDir dir("cli_mqtt_none");
  const Sensor sim(Link::Tcp, dir.path(), {"--log"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const int nobody = test::FreeLoopbackPort();
  const fs::path log = dir / "tool.log";
  auto tool = StartRun(log, sim.Port(),
                       {"--mqtt", "mqtt://127.0.0.1:" + std::to_string(nobody) + "/" + kTopic});
  EXPECT_EQ(tool->Wait(30), kPort);
  EXPECT_EQ(ReadAll(log), "kvor-mz-cli: mqtt://127.0.0.1:" + std::to_string(nobody) + "/" + kTopic +
                              ": cannot reach the broker: Connection refused\n");
  EXPECT_EQ(sim.Output().find("00 55 "), std::string::npos) << "no frame reached the sensor";
}

TEST(CliMqtt, TlsWithTheBrokersAuthorityAndRefusedWithoutIt) {
  const test::TempDir dir("cli_mqtt_tls");
  const Sensor sim(Link::Tcp, dir.path(), {});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  MqttBroker broker(dir.path(), {.tls = true, .user = {}, .password = {}});
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic, broker.CaFile().string());
  ASSERT_TRUE(sub.WaitSubscribed(5));

  const fs::path log = dir / "tls.log";
  auto tool = StartRun(
      log, sim.Port(),
      {"--count", "5", "--mqtt", Url(broker, "mqtts"), "--mqtt-ca", broker.CaFile().string()});
  ASSERT_EQ(tool->Wait(30), kOk) << ReadAll(log);
  ASSERT_TRUE(sub.WaitFor(5, 10));
  EXPECT_EQ(sub.Messages(), Rows(ReadAll(log)));

  const fs::path other = dir / "other.log";
  const test::TestCertificate stranger = test::MakeTestCertificate(dir.path(), "stranger");
  ASSERT_TRUE(stranger.made);
  auto refused = StartRun(
      other, sim.Port(),
      {"--count", "5", "--mqtt", Url(broker, "mqtts"), "--mqtt-ca", stranger.cert.string()});
  EXPECT_EQ(refused->Wait(30), kPort);
  EXPECT_NE(ReadAll(other).find("certificate verify failed"), std::string::npos) << ReadAll(other);
}

// The password from the environment or a file: accepted by the broker, and then nowhere to be
// seen, neither in ps (command lines and environments) nor in /proc nor in what the tool says.
TEST(CliMqtt, ThePasswordComesFromTheEnvironmentOrAFileAndIsShownNowhere) {
  const test::TempDir dir("cli_mqtt_user");
  const Sensor sim(Link::Tcp, dir.path(), {});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const std::string password = "Plant-Secret-4711";
  MqttBroker broker(dir.path(), {.tls = false, .user = "line1", .password = password});
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  const fs::path passwordFile = dir / "password";
  std::ofstream(passwordFile) << password << "\n";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const std::vector<Case> cases = {
      {"environment", {"--mqtt-user", "line1"}, {"KVOR_MZ_MQTT_PASSWORD=" + password}},
      {"file", {"--mqtt-user", "line1", "--mqtt-password-file", passwordFile.string()}, {}},
  };
  for (const Case& c : cases) {
    MqttSubscriber sub(broker.Port(), kTopic, {}, "line1", password);
    ASSERT_TRUE(sub.WaitSubscribed(5)) << c.name;
    const fs::path log = dir / (std::string(c.name) + ".log");
    std::vector<std::string> args = {"--mqtt", Url(broker)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto tool = StartRun(log, sim.Port(), args, c.env);
    ASSERT_TRUE(WaitUntil(20, [&] { return sub.Messages().size() >= 3; }))
        << c.name << ": " << ReadAll(log);
    const std::string pid = std::to_string(tool->Pid());
    const std::string ps = Capture("ps -eww -o pid,args 2>&1; ps eww -p " + pid + " 2>&1");
    EXPECT_NE(ps.find("kvor-mz-cli run"), std::string::npos) << ps;
    EXPECT_EQ(ps.find(password), std::string::npos) << c.name << ": ps shows it";
    EXPECT_EQ(ReadAll("/proc/" + pid + "/environ").find(password), std::string::npos) << c.name;
    EXPECT_EQ(tool->Stop(10), kOk) << ReadAll(log);
    EXPECT_EQ(ReadAll(log).find(password), std::string::npos) << c.name;
    EXPECT_EQ(Messages(ReadAll(log)), "") << c.name;
  }

  // A wrong password is refused with the broker's reason, and is not repeated either.
  const fs::path wrongFile = dir / "wrong";
  std::ofstream(wrongFile) << "Not-The-Secret-0815\n";
  const fs::path log = dir / "wrong.log";
  auto wrong = StartRun(
      log, sim.Port(),
      {"--mqtt", Url(broker), "--mqtt-user", "line1", "--mqtt-password-file", wrongFile.string()});
  EXPECT_EQ(wrong->Wait(30), kPort);
  EXPECT_NE(ReadAll(log).find("the broker refused the connection: Connection Refused: not "
                              "authorised."),
            std::string::npos)
      << ReadAll(log);
  EXPECT_EQ(ReadAll(log).find("Not-The-Secret"), std::string::npos);
}

// The broker stopped while the sensor is measured: the rows go on, the stream is connected again
// on the broker's return; then stopped for good: the frames that never reached it are counted,
// on standard error and by the exit code, and the count is what the subscriber missed.
TEST(CliMqtt, ALostBrokerIsConnectedAgainWhileMeasuringGoesOnAndTheLossIsCounted) {
  const test::TempDir dir("cli_mqtt_lost");
  const Sensor sim(Link::Pty, dir.path(), {"--baud", "115200"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic);
  ASSERT_TRUE(sub.WaitSubscribed(5));

  const fs::path log = dir / "tool.log";
  auto tool =
      StartRun(log, sim.Port(), {"--baud", "115200", "--mqtt", Url(broker), "--mqtt-qos", "1"});
  const auto rows = [&] { return Rows(ReadAll(log)).size(); };
  ASSERT_TRUE(WaitUntil(20, [&] { return sub.Messages().size() >= 20; })) << ReadAll(log);
  broker.Stop();
  ASSERT_TRUE(WaitUntil(20, [&] {
    return ReadAll(log).find("lost the broker") != std::string::npos;
  })) << ReadAll(log);
  const std::size_t whileAway = rows();
  ASSERT_TRUE(WaitUntil(20, [&] { return rows() >= whileAway + 20; })) << "measuring goes on";
  ASSERT_TRUE(broker.Start()) << broker.Output();
  ASSERT_TRUE(WaitUntil(20, [&] {
    return ReadAll(log).find("connected to the broker again") != std::string::npos;
  })) << ReadAll(log);
  const std::size_t back = sub.Messages().size();
  ASSERT_TRUE(WaitUntil(20, [&] { return sub.Messages().size() >= back + 20; }))
      << "publishing resumed";

  broker.Stop();
  ASSERT_TRUE(WaitUntil(20, [&] {
    return ReadAll(log).rfind("lost the broker") >
           ReadAll(log).find("connected to the broker again");
  })) << ReadAll(log);
  const std::size_t before = rows();
  ASSERT_TRUE(WaitUntil(20, [&] { return rows() >= before + 20; }));
  EXPECT_EQ(tool->Stop(30), kUnpublished) << ReadAll(log);

  const std::vector<std::string> printed = Rows(ReadAll(log));
  const std::string messages = Messages(ReadAll(log));
  long lost = -1;
  long handed = -1;
  const std::size_t at = messages.rfind(std::string(kTopic) + ": ") + std::string(kTopic).size();
  ASSERT_EQ(std::sscanf(messages.c_str() + at + 2, "%ld of %ld frames were not published", &lost,
                        &handed),
            2)
      << messages;
  EXPECT_EQ(static_cast<std::size_t>(handed), printed.size())
      << "every frame printed was handed on";
  for (std::size_t i = 0; i < printed.size(); ++i) {
    ASSERT_EQ(nlohmann::json::parse(printed[i]).at("frame"), i + 1) << "no row missing";
  }
  // What the broker took before it went away reaches the subscriber when it is back.
  ASSERT_TRUE(broker.Start()) << broker.Output();
  ASSERT_TRUE(WaitUntil(
      20, [&] { return sub.Messages().size() >= static_cast<std::size_t>(handed - lost); }));
  usleep(300000);  // nothing more is on its way
  std::set<int> arrived;
  for (const std::string& m : sub.Messages())
    arrived.insert(nlohmann::json::parse(m).at("frame").get<int>());
  EXPECT_GT(lost, 0);
  EXPECT_EQ(static_cast<long>(arrived.size()), handed - lost) << messages;
}

}  // namespace
}  // namespace kvor
