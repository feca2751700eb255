// Where the stream goes: mqtt://HOST[:PORT]/TOPIC, or mqtts://HOST[:PORT]/TOPIC over TLS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvor::mqtt {

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttsPort = 8883;

struct BrokerAddress {
  bool tls = false;
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  int port = kMqttPort;
  std::string topic;  // may hold '/', never the wildcards '+' and '#'
  bool operator==(const BrokerAddress&) const = default;
};

struct ParsedAddress {
  std::optional<BrokerAddress> address;
  std::string error;  // why not, one line, when there is no address
};

// "mqtt://broker.example/plant/line1", "mqtts://broker.example:8884/line1",
// "mqtt://[::1]:1883/t". No user or password in the address: they come from their own options.
ParsedAddress ParseBrokerAddress(std::string_view text);

// The address as the messages name it ("mqtt://broker.example:1883/plant/line1").
std::string AddressText(const BrokerAddress& address);

}  // namespace kvor::mqtt
