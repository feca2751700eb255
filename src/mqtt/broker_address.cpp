/*
 * Turns an MQTT address given as text into scheme, host, port and topic, and writes such an
 * address back as text. Parsing takes the scheme first, cuts the rest at the first '/', then
 * splits what stands before it into host and port. The first check that fails ends it with an
 * empty optional and the reason; host and topic are copied into the result only after every check
 * has passed.
 */
#include "mqtt/broker_address.h"

#include <charconv>

namespace kvor::mqtt {

namespace {

constexpr std::size_t kLongestHost = 253;
constexpr std::size_t kLongestTopic = 65535;  // the protocol's string length
constexpr std::string_view kUsage = "an MQTT address is mqtt://HOST[:PORT]/TOPIC or mqtts://...";

ParsedAddress Refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

bool OnlyOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

ParsedAddress ParseBrokerAddress(std::string_view text) {
  BrokerAddress a;
  std::string_view rest;
  if (text.starts_with("mqtt://")) {
    rest = text.substr(7);
  } else if (text.starts_with("mqtts://")) {
    a.tls = true;
    // The scheme's port stands unless the address names one further down.
    a.port = kMqttsPort;
    rest = text.substr(8);
  } else {
    return Refused(std::string(kUsage));
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash + 1 == rest.size()) {
    return Refused("the MQTT address names no topic (mqtt://HOST[:PORT]/TOPIC)");
  }
  std::string_view authority = rest.substr(0, slash);
  const std::string_view topic = rest.substr(slash + 1);
  if (authority.find('@') != std::string_view::npos) {
    // A password in the address would stand in the process list and the shell's history.
    return Refused(
        "the MQTT address holds a user: give it with --mqtt-user, and the password in a file "
        "(--mqtt-password-file) or KVOR_MZ_MQTT_PASSWORD");
  }
  std::string_view host = authority;
  std::string_view portText;
  if (authority.starts_with('[')) {
    // The brackets keep the host's colons apart from the port's: "[::1]:1884" gives host "::1" and
    // port text "1884".
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return Refused(std::string(kUsage));
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return Refused(std::string(kUsage));
      portText = after.substr(1);
    }
    if (!OnlyOf(host, "0123456789abcdefABCDEF:.") || host.find(':') == std::string_view::npos) {
      return Refused("the MQTT address's host is not an IPv6 address in brackets");
    }
  } else {
    // An IPv6 address without brackets is cut at its first colon and refused: "fe80::1" leaves
    // ":1", which is no port number.
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      portText = authority.substr(colon + 1);
    }
    if (host.size() > kLongestHost ||
        !OnlyOf(host, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_")) {
      return Refused("the MQTT address names no host (letters, digits, '.', '-' and '_')");
    }
  }
  // A bare trailing colon leaves the port text empty, just as no port does; the second test tells
  // them apart, so "host:" is refused.
  if (!portText.empty() || authority.ends_with(':')) {
    int port = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first non-digit, so "18x" is caught by its end pointer.
    if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535 ||
        portText.starts_with('0')) {
      return Refused("the MQTT address's port is not 1 to 65535");
    }
    a.port = port;
  }
  if (topic.size() > kLongestTopic) return Refused("the MQTT topic is too long");
  for (const char c : topic) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const auto b = static_cast<unsigned char>(c);
    if (c == '+' || c == '#') {
      return Refused("the MQTT topic holds a wildcard ('+' or '#'): a message goes to one topic");
    }
    if (b < 0x20 || b == 0x7F) return Refused("the MQTT topic holds a control character");
  }
  a.host = std::string(host);
  a.topic = std::string(topic);
  return {a, {}};
}

std::string AddressText(const BrokerAddress& a) {
  // A colon in the host means IPv6; its brackets, dropped in parsing, must return for the text to
  // parse again.
  const bool v6 = a.host.find(':') != std::string::npos;
  return std::string(a.tls ? "mqtts://" : "mqtt://") + (v6 ? "[" + a.host + "]" : a.host) + ':' +
         std::to_string(a.port) + '/' + a.topic;
}

}  // namespace kvor::mqtt
