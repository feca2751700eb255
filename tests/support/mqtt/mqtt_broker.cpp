/*
 * Runs a mosquitto process on a loopback port for the tests and listens to it with a libmosquitto
 * client. The broker's constructor writes one configuration file and starts the process; later
 * starts reuse that file and port, but each logs to a file of its own. The subscriber's callbacks
 * run on libmosquitto's own thread and fill Shared, which the test thread reads under its lock.
 * Both sides wait in real time, by polling.
 */
#include "support/mqtt/mqtt_broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace kvor::test {

namespace fs = std::filesystem;

namespace {

// A completed TCP connect is the whole test: nothing is sent, so it says nothing about TLS or a
// login.
bool Listening(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (s >= 0) close(s);
  return ok;
}

// Rounds are counted, not time: 5.0 seconds gives 500 sleeps of 10 ms, and what `done` itself
// takes comes on top. The check after the loop means that `done` is asked at least once, even for
// 0 seconds.
bool Sleep10msUntil(double seconds, const auto& done) {
  for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace

// The paths are filled in whether or not openssl succeeds, so only `made` tells if the files can
// be used. What openssl printed stays in the .log file beside them.
TestCertificate MakeTestCertificate(const fs::path& dir, const std::string& name) {
  TestCertificate c{dir / (name + ".crt"), dir / (name + ".key"), false};
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
      " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
      c.key.string() + " -out " + c.cert.string() + " >" + (dir / (name + ".log")).string() +
      " 2>&1";
  c.made = std::system(command.c_str()) == 0 && fs::exists(c.cert);
  return c;
}

// Both early returns leave process_ null, so Ready() is false and the test has to ask it. The port
// is picked once, here, which lets a restarted broker be found again.
MqttBroker::MqttBroker(const fs::path& dir, BrokerSettings settings)
    : dir_(dir), settings_(std::move(settings)), port_(FreeLoopbackPort()) {
  if (settings_.tls) {
    certificate_ = MakeTestCertificate(dir_, "broker");
    if (!certificate_.made) return;
  }
  // A limit of 0 queued messages means no limit, so a long absence of a subscriber loses nothing
  // to the queue's length.
  std::ofstream conf(dir_ / "mosquitto.conf");
  // Started as root the broker would change to its own user, which may not write here.
  conf << "user root\n"
       << "listener " << port_ << " 127.0.0.1\n"
       << "persistence true\npersistence_location " << dir_.string() << "/\n"
       << "queue_qos0_messages true\nmax_queued_messages 0\n"
       << "log_dest stdout\nlog_type all\n";
  if (settings_.tls) {
    conf << "certfile " << certificate_.cert.string() << "\nkeyfile " << certificate_.key.string()
         << '\n';
  }
  if (settings_.user.empty()) {
    conf << "allow_anonymous true\n";
  } else {
    const fs::path passwords = dir_ / "passwords";
    const std::string command = "mosquitto_passwd -c -b " + passwords.string() + " " +
                                settings_.user + " " + settings_.password + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    conf << "allow_anonymous false\npassword_file " << passwords.string() << '\n';
  }
  // The broker reads the file as it starts, so the buffered text has to be on disk before that.
  conf.close();
  Start();
}

MqttBroker::~MqttBroker() {
  Stop();
}

// Joins the logs of all runs in order, numbered from 1; a log that cannot be opened adds nothing.
std::string MqttBroker::Output() const {
  std::string all;
  for (int run = 1; run <= runs_; ++run) {
    std::ifstream in(dir_ / ("mosquitto" + std::to_string(run) + ".log"));
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

void MqttBroker::Stop() {
  if (process_) process_->Stop();
  process_.reset();
  ready_ = false;
}

// Stopping first frees the port for the new process. A second start logs to mosquitto2.log, so the
// first run's output is kept.
bool MqttBroker::Start() {
  Stop();
  ++runs_;
  process_ = std::make_unique<ChildProcess>(
      "/usr/sbin/mosquitto", std::vector<std::string>{"-c", (dir_ / "mosquitto.conf").string()},
      dir_ / ("mosquitto" + std::to_string(runs_) + ".log"));
  ready_ = Sleep10msUntil(5.0, [&] { return Listening(port_); });
  return ready_;
}

namespace {

// Subscribing from the callback repeats it after every reconnect. The topic needs no lock: it is
// set before the client exists and not changed afterwards.
void OnSubscriberConnect(::mosquitto* client, void* obj, int rc) {
  auto& s = *static_cast<MqttSubscriber::Shared*>(obj);
  if (rc == 0) mosquitto_subscribe(client, nullptr, s.topic.c_str(), 1);
}

void OnSubscribe(::mosquitto*, void* obj, int, int, const int*) {
  auto& s = *static_cast<MqttSubscriber::Shared*>(obj);
  const std::lock_guard guard(s.lock);
  s.subscribed = true;
}

// The payload is copied because libmosquitto frees the message once the callback returns.
void OnMessage(::mosquitto*, void* obj, const mosquitto_message* m) {
  auto& s = *static_cast<MqttSubscriber::Shared*>(obj);
  const std::lock_guard guard(s.lock);
  s.messages.emplace_back(static_cast<const char*>(m->payload), m->payloadlen);
}

}  // namespace

MqttSubscriber::MqttSubscriber(int port, const std::string& topic, const std::string& caFile,
                               const std::string& user, const std::string& password) {
  static std::atomic<int> counter{0};
  mosquitto_lib_init();
  shared_.topic = topic;
  // The process id and the counter keep ids apart; a broker drops the older of two clients with
  // the same id.
  const std::string id =
      "kvor-test-sub-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
  // The false asks for a session that outlives the connection.
  client_ = mosquitto_new(id.c_str(), false, &shared_);
  if (client_ == nullptr) return;
  mosquitto_connect_callback_set(client_, &OnSubscriberConnect);
  mosquitto_subscribe_callback_set(client_, &OnSubscribe);
  mosquitto_message_callback_set(client_, &OnMessage);
  mosquitto_reconnect_delay_set(client_, 1, 1, false);
  if (!user.empty()) mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
  if (!caFile.empty())
    mosquitto_tls_set(client_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
  mosquitto_connect(client_, "127.0.0.1", port, 30);
  mosquitto_loop_start(client_);
}

// The order matters: the loop thread ends after the disconnect, loop_stop waits for it, and only
// then may the client and shared_ go, since the callbacks use both.
MqttSubscriber::~MqttSubscriber() {
  if (client_ == nullptr) return;
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

bool MqttSubscriber::WaitSubscribed(double seconds) {
  return Sleep10msUntil(seconds, [&] {
    const std::lock_guard guard(shared_.lock);
    return shared_.subscribed;
  });
}

// Counts everything since construction, not since the last wait: after two messages, waiting for
// one more means a count of 3.
bool MqttSubscriber::WaitFor(std::size_t count, double seconds) {
  return Sleep10msUntil(seconds, [&] {
    const std::lock_guard guard(shared_.lock);
    return shared_.messages.size() >= count;
  });
}

std::vector<std::string> MqttSubscriber::Messages() {
  const std::lock_guard guard(shared_.lock);
  return shared_.messages;
}

}  // namespace kvor::test
