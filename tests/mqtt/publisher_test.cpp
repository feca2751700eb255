// The publisher against a real mosquitto broker on a free loopback port, read back by a
// subscriber on libmosquitto: every message arrives, a broker that goes away and comes back on
// the same port gets the stream again with every message not delivered counted, TLS with a
// certificate made for the test, and the refusals with their reasons.
#include "mqtt/publisher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "support/mqtt/mqtt_broker.h"
#include "support/temp_dir.h"

namespace kvor::mqtt {
namespace {

using test::MqttBroker;
using test::MqttSubscriber;

constexpr const char* kTopic = "plant/line1/sensor";

PublisherSettings To(const MqttBroker& broker, int qos = 0) {
  PublisherSettings s;
  s.broker = {false, "127.0.0.1", broker.Port(), kTopic};
  s.qos = qos;
  return s;
}

std::string Message(int n) {
  return "{\"frame\": " + std::to_string(n) + "}";
}

// The numbers of the messages that arrived, each once.
std::set<int> Arrived(MqttSubscriber& sub) {
  std::set<int> numbers;
  for (const std::string& m : sub.Messages()) numbers.insert(std::stoi(m.substr(10)));
  return numbers;
}

bool WaitForEvent(Publisher& p, const std::string& part, std::vector<std::string>& seen) {
  for (int i = 0; i < 1000; ++i) {
    for (std::string& e : p.TakeEvents()) seen.push_back(std::move(e));
    for (const std::string& e : seen) {
      if (e.find(part) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class PublisherAtQos : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Qos, PublisherAtQos, ::testing::Values(0, 1));

TEST_P(PublisherAtQos, EveryMessageArrivesOnceInOrder) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic);
  ASSERT_TRUE(sub.WaitSubscribed(5));

  Publisher publisher(To(broker, GetParam()));
  ASSERT_EQ(publisher.Start(), "");
  constexpr int kCount = 500;
  for (int n = 0; n < kCount; ++n) EXPECT_TRUE(publisher.Publish(Message(n)));
  publisher.Finish(10);
  const PublishCounts counts = publisher.Counts();
  EXPECT_EQ(counts.handed, kCount);
  EXPECT_EQ(counts.published, kCount);
  EXPECT_EQ(counts.lost, 0);

  ASSERT_TRUE(sub.WaitFor(kCount, 10));
  const auto messages = sub.Messages();
  ASSERT_EQ(messages.size(), std::size_t{kCount});
  for (int n = 0; n < kCount; ++n) EXPECT_EQ(messages[n], Message(n));
}

// QoS 1 keeps what the broker has not acknowledged and sends it again once it is back, up to
// the queue's limit; past it, each message is counted lost. The test counts what did not come.
TEST(Publisher, BrokerRestartedMidStreamGetsTheRestAndTheLossIsCountedExactly) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic);
  ASSERT_TRUE(sub.WaitSubscribed(5));

  PublisherSettings settings = To(broker, 1);
  settings.queueLimit = 25;
  Publisher publisher(settings);
  ASSERT_EQ(publisher.Start(), "");
  int n = 0;
  const auto publishFor = [&](int count, bool paced = true) {
    for (int i = 0; i < count; ++i, ++n) {
      publisher.Publish(Message(n));
      if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  publishFor(80);
  publishFor(20, false);
  broker.Stop();  // mid-stream: messages are on their way
  publishFor(100);
  std::vector<std::string> events;
  EXPECT_TRUE(WaitForEvent(publisher, "lost the broker", events));
  ASSERT_TRUE(broker.Start()) << broker.Output();
  ASSERT_TRUE(WaitForEvent(publisher, "connected to the broker again", events));
  publishFor(100);
  publisher.Finish(10);

  const PublishCounts counts = publisher.Counts();
  ASSERT_TRUE(sub.WaitFor(static_cast<std::size_t>(counts.published), 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing more is on its way
  const std::set<int> arrived = Arrived(sub);
  EXPECT_EQ(counts.handed, 300);
  EXPECT_GT(counts.lost, 0) << "the queue's limit was passed while the broker was away";
  EXPECT_EQ(counts.lost, 300 - static_cast<long>(arrived.size()));
  EXPECT_EQ(counts.published + counts.lost, counts.handed);
  EXPECT_TRUE(arrived.contains(299)) << "publishing resumed";
}

// QoS 0 cannot know of a message the broker took into a connection that then broke, so this
// one stops the broker while nothing is on its way.
TEST(Publisher, AtQosZeroEveryMessageWhileTheBrokerIsAwayIsCounted) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic);
  ASSERT_TRUE(sub.WaitSubscribed(5));
  Publisher publisher(To(broker, 0));
  ASSERT_EQ(publisher.Start(), "");
  int n = 0;
  for (; n < 50; ++n) publisher.Publish(Message(n));
  ASSERT_TRUE(sub.WaitFor(50, 10));
  broker.Stop();
  std::vector<std::string> events;
  ASSERT_TRUE(WaitForEvent(publisher, "lost the broker", events));
  for (; n < 80; ++n) EXPECT_FALSE(publisher.Publish(Message(n)));
  ASSERT_TRUE(broker.Start());
  ASSERT_TRUE(WaitForEvent(publisher, "connected to the broker again", events));
  ASSERT_TRUE(sub.WaitSubscribed(5));
  for (; n < 100; ++n) EXPECT_TRUE(publisher.Publish(Message(n)));
  publisher.Finish(10);
  EXPECT_EQ(publisher.Counts().lost, 30);
  ASSERT_TRUE(sub.WaitFor(70, 10));
  const std::set<int> arrived = Arrived(sub);
  EXPECT_EQ(arrived.size(), 70u);
  EXPECT_FALSE(arrived.contains(50));
  EXPECT_TRUE(arrived.contains(99));
}

// What waits for a broker that does not come back is lost at the end, and says so.
TEST(Publisher, MessagesStillWaitingForTheBrokerAtTheEndAreCountedLost) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path());
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  Publisher publisher(To(broker, 1));
  ASSERT_EQ(publisher.Start(), "");
  broker.Stop();
  std::vector<std::string> events;
  ASSERT_TRUE(WaitForEvent(publisher, "lost the broker", events));
  for (int n = 0; n < 10; ++n) EXPECT_TRUE(publisher.Publish(Message(n))) << "kept to send again";
  publisher.Finish(0.5);
  const PublishCounts counts = publisher.Counts();
  EXPECT_EQ(counts.published, 0);
  EXPECT_EQ(counts.lost, 10);
}

TEST(Publisher, ABrokerThatCannotBeReachedIsReportedWithTheReason) {
  PublisherSettings s;
  s.broker = {false, "127.0.0.1", test::FreeLoopbackPort(), kTopic};
  Publisher publisher(s);
  EXPECT_EQ(publisher.Start(), "cannot reach the broker: Connection refused");
  EXPECT_FALSE(publisher.Publish("x"));
  EXPECT_EQ(publisher.Counts().lost, 1);
}

TEST(Publisher, TlsWithTheBrokersCertificateAndNotWithAnother) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path(), {.tls = true, .user = {}, .password = {}});
  ASSERT_TRUE(broker.Ready()) << broker.Output();
  MqttSubscriber sub(broker.Port(), kTopic, broker.CaFile().string());
  ASSERT_TRUE(sub.WaitSubscribed(5)) << broker.Output();

  PublisherSettings s = To(broker, 1);
  s.broker.tls = true;
  s.caFile = broker.CaFile().string();
  Publisher publisher(s);
  ASSERT_EQ(publisher.Start(), "");
  for (int n = 0; n < 20; ++n) publisher.Publish(Message(n));
  publisher.Finish(10);
  EXPECT_EQ(publisher.Counts().published, 20);
  EXPECT_TRUE(sub.WaitFor(20, 10));

  const test::TestCertificate other = test::MakeTestCertificate(dir.path(), "other");
  ASSERT_TRUE(other.made);
  s.caFile = other.cert.string();
  Publisher stranger(s);
  const std::string why = stranger.Start();
  EXPECT_NE(why.find("certificate verify failed"), std::string::npos) << why;

  s.caFile = (dir.path() / "missing.crt").string();
  Publisher noCa(s);
  EXPECT_EQ(noCa.Start(), s.caFile + ": cannot be read as a certificate authority (PEM)");
}

TEST(Publisher, AWrongPasswordIsRefusedWithTheBrokersReason) {
  test::TempDir dir("mqtt");
  MqttBroker broker(dir.path(), {.tls = false, .user = "plant", .password = "right-one"});
  ASSERT_TRUE(broker.Ready()) << broker.Output();

  PublisherSettings s = To(broker);
  s.user = "plant";
  s.password = "wrong-one";
  Publisher refused(s);
  const std::string why = refused.Start();
  EXPECT_EQ(why, "the broker refused the connection: Connection Refused: not authorised.");
  EXPECT_EQ(why.find("wrong-one"), std::string::npos);

  s.password = "right-one";
  Publisher accepted(s);
  EXPECT_EQ(accepted.Start(), "");
}

}  // namespace
}  // namespace kvor::mqtt
