// A real mosquitto broker for the tests, on a free loopback port, that can be stopped and started
// again on the same port; a test certificate made by openssl when it runs; and a subscriber on
// libmosquitto that keeps what arrives.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/sim_process.h"

struct mosquitto;

namespace kvor::test {

// A self-signed certificate for 127.0.0.1 and localhost, with its key, under `dir`.
struct TestCertificate {
  std::filesystem::path cert;
  std::filesystem::path key;
  bool made = false;
};
TestCertificate MakeTestCertificate(const std::filesystem::path& dir, const std::string& name);

struct BrokerSettings {
  bool tls = false;  // TLS only, with a certificate made for the broker
  std::string user;  // non-empty: only this user, with `password`, may connect
  std::string password;
};

class MqttBroker {
 public:
  MqttBroker(const std::filesystem::path& dir, BrokerSettings settings = {});
  ~MqttBroker();
  bool Ready() const { return process_ != nullptr && ready_; }
  int Port() const { return port_; }
  const std::filesystem::path& CaFile() const { return certificate_.cert; }
  std::string Output() const;
  // Ends the broker (its sessions are saved, as on a clean shutdown) and starts it again on the
  // same port.
  void Stop();
  bool Start();

 private:
  std::filesystem::path dir_;
  BrokerSettings settings_;
  TestCertificate certificate_;
  int port_ = 0;
  int runs_ = 0;
  bool ready_ = false;
  std::unique_ptr<ChildProcess> process_;
};

// Subscribes to one topic at QoS 1 with a session the broker keeps, so that what is published
// while it is away (or while the broker restarts) still comes to it.
class MqttSubscriber {
 public:
  MqttSubscriber(int port, const std::string& topic, const std::string& caFile = {},
                 const std::string& user = {}, const std::string& password = {});
  ~MqttSubscriber();
  // True once subscribed, within `seconds`.
  bool WaitSubscribed(double seconds);
  // True once at least `count` messages have come, within `seconds`.
  bool WaitFor(std::size_t count, double seconds);
  std::vector<std::string> Messages();

  struct Shared {
    std::mutex lock;
    std::string topic;
    bool subscribed = false;
    std::vector<std::string> messages;
  };

 private:
  Shared shared_;
  ::mosquitto* client_ = nullptr;
};

}  // namespace kvor::test
