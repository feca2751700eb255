// Hands frames to an MQTT broker, one message each, without making the caller wait for the
// network, and counts every message that did not reach it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mqtt/broker_address.h"

struct mosquitto;  // libmosquitto's client

namespace kvor::mqtt {

struct PublisherSettings {
  BrokerAddress broker;
  // mqtts: the certificate authority the broker's certificate must come from (a PEM file);
  // empty: the system's own authorities.
  std::string caFile;
  int qos = 0;           // 0 or 1
  std::string user;      // empty: none
  std::string password;  // only with a user; never shown
  // QoS 1: at most this many messages wait for the broker's acknowledgement (while it is away,
  // the ones beyond are counted lost instead of growing the queue without end).
  std::size_t queueLimit = 10000;
  double connectSeconds = 10.0;  // for the broker's answer at the start
};

// What happened to the messages handed on.
struct PublishCounts {
  long handed = 0;     // Publish calls
  long published = 0;  // written to the broker (QoS 0) or acknowledged by it (QoS 1)
  long lost = 0;       // could not be handed to the broker, or were not acknowledged by the end
};

class Publisher {
 public:
  explicit Publisher(PublisherSettings settings);
  ~Publisher();
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;

  // Connects and waits for the broker to accept: an empty text, or why not (the system's reason
  // for a broker that cannot be reached, the TLS library's for a certificate, the broker's for a
  // refused user). After a failure the publisher can only be destroyed.
  std::string Start();

  // Hands one message to the network thread; returns at once. False when the message is lost
  // already: the broker is away (QoS 0) or the queue is full (QoS 1).
  bool Publish(std::string_view payload);

  // Waits at most `seconds` for the messages handed on to be written or acknowledged, then
  // disconnects; what is still outstanding counts as lost.
  void Finish(double seconds);

  // What happened on the connection since the last call, one line each ("lost the broker ...;
  // connecting again", "connected again"), for the caller to print from its own thread.
  std::vector<std::string> TakeEvents();

  PublishCounts Counts() const;

  struct State;  // the callbacks' share, behind a lock

 private:
  PublisherSettings settings_;
  std::unique_ptr<State> state_;
  ::mosquitto* client_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace kvor::mqtt
