// The MQTT address as values: what is taken, and why the rest is refused.
#include "mqtt/broker_address.h"

#include <gtest/gtest.h>

namespace kvor::mqtt {
namespace {

struct Good {
  const char* text;
  BrokerAddress address;
  const char* shown;
};

TEST(BrokerAddress, TakesHostPortAndTopic) {
  const Good cases[] = {
      {"mqtt://broker.example/plant/line1",
       {false, "broker.example", 1883, "plant/line1"},
       "mqtt://broker.example:1883/plant/line1"},
      {"mqtts://broker.example/t",
       {true, "broker.example", 8883, "t"},
       "mqtts://broker.example:8883/t"},
      {"mqtt://127.0.0.1:18830/a/b/c",
       {false, "127.0.0.1", 18830, "a/b/c"},
       "mqtt://127.0.0.1:18830/a/b/c"},
      {"mqtts://[::1]:8884/x", {true, "::1", 8884, "x"}, "mqtts://[::1]:8884/x"},
      {"mqtt://h//leading", {false, "h", 1883, "/leading"}, "mqtt://h:1883//leading"},
  };
  for (const Good& c : cases) {
    const ParsedAddress p = ParseBrokerAddress(c.text);
    ASSERT_TRUE(p.address) << c.text << ": " << p.error;
    EXPECT_EQ(*p.address, c.address) << c.text;
    EXPECT_EQ(AddressText(*p.address), c.shown);
  }
}

TEST(BrokerAddress, RefusesWhatIsNoAddressAndSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"tcp://broker.example/t", "mqtt://HOST[:PORT]/TOPIC"},
      {"mqtt://broker.example", "no topic"},
      {"mqtt://broker.example/", "no topic"},
      {"mqtt://user:secret@broker.example/t", "--mqtt-user"},
      {"mqtt://broker.example:0/t", "port"},
      {"mqtt://broker.example:65536/t", "port"},
      {"mqtt://broker.example:/t", "port"},
      {"mqtt://broker.example:18x/t", "port"},
      {"mqtt://bro ker/t", "host"},
      {"mqtt:///t", "host"},
      {"mqtt://[zz]/t", "IPv6"},
      {"mqtt://h/plant/+/value", "wildcard"},
      {"mqtt://h/plant/#", "wildcard"},
      {"mqtt://h/a\nb", "control character"},
  };
  for (const auto& [text, why] : cases) {
    const ParsedAddress p = ParseBrokerAddress(text);
    EXPECT_FALSE(p.address) << text;
    EXPECT_NE(p.error.find(why), std::string::npos) << text << ": " << p.error;
  }
}

TEST(BrokerAddress, NeverRepeatsAPasswordItRefuses) {
  const ParsedAddress p = ParseBrokerAddress("mqtt://plant:s3cret@broker.example/t");
  EXPECT_FALSE(p.address);
  EXPECT_EQ(p.error.find("s3cret"), std::string::npos) << p.error;
}

}  // namespace
}  // namespace kvor::mqtt
