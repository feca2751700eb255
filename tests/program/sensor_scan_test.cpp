// Looking for sensors: each port at each rate, the saved one first; a sensor left at 115200 is
// found among ports where nothing answers; a port that cannot be opened is skipped with its
// reason; a cancel stops at once; the link is left as it was.
#include "program/sensor_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/rig.h"

namespace kvor::program {
namespace {

com232::PortInfo Device(const std::string& device) {
  com232::PortInfo info;
  info.device = info.systemDevice = device;
  return info;
}

ScanTarget Com(int n) {
  return {n, "COM" + std::to_string(n), {}, false};
}

sim::Identity At115200() {
  sim::Identity id = test::LayoutB();
  id.baudIndex = 4;
  return id;
}

// COM1 has the rig's sensor at 19200; COM2 and COM3 are devices with nothing behind them; COM4
// holds a layout-B sensor at 115200.
class SensorScan : public test::LinkFixture {
 protected:
  SensorScan() : fast_(At115200()) {
    ports.PlugDevice(Device("/dev/ttyS1"));
    ports.PlugDevice(Device("/dev/ttyS2"));
    ports.Attach(4, fast_);
  }
  // The rates `port` was opened at, in order.
  std::vector<int> RatesTried(int port) const {
    std::vector<int> rates;
    for (const auto& open : ports.Opens()) {
      if (open.port == port) rates.push_back(open.baud);
    }
    return rates;
  }
  sim::SensorModel fast_;
};

TEST_F(SensorScan, FindsASensorAt115200AmongSilentPortsTryingTheSavedRateFirst) {
  const ScanResult r = ScanForSensors(app, {{Com(2), Com(3), Com(4)}, 1});
  ASSERT_EQ(r.found.size(), 1u);
  const FoundSensor& s = r.found.front();
  EXPECT_EQ(s.target.name, "COM4");
  EXPECT_EQ(s.baudIndex, 4);
  EXPECT_EQ(s.family, "K-VOR-MZ");
  EXPECT_EQ(s.firmware, sim::Identity{}.firmwareText);
  EXPECT_TRUE(s.ours);
  EXPECT_EQ(s.modelCode, 37);
  EXPECT_EQ(s.subVersion, 318);
  EXPECT_FALSE(s.model.empty());
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_FALSE(r.cancelled);

  const std::vector<int> every = {19200, 9600, 38400, 57600, 115200};
  EXPECT_EQ(RatesTried(2), every);
  EXPECT_EQ(RatesTried(3), every);
  EXPECT_EQ(RatesTried(4), every);
  for (int port : {2, 3, 4}) EXPECT_FALSE(ports.IsOpen(port)) << port;
}

TEST_F(SensorScan, StopsAtTheRateASensorAnswersAtAndReadsNoMoreOfIt) {
  const ScanResult r = ScanForSensors(app, {{Com(1)}, 0});
  ASSERT_EQ(r.found.size(), 1u);
  EXPECT_EQ(r.found.front().baudIndex, 1);
  EXPECT_EQ(RatesTried(1), (std::vector<int>{9600, 19200}));
  // Dummy frame, echo, firmware, hardware information: no parameter or calibration read.
  std::vector<int> codes = ReceivedCodes();
  codes.erase(std::remove(codes.begin(), codes.end(), 0), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{5, 7, 10})) << "at 9600 nothing reached the sensor";
}

TEST_F(SensorScan, ASensorOfAnotherFamilyIsListedWithoutItsModel) {
  sim::Identity pq;
  pq.firmwareText = "K-VOR-PQ-12 Firmware V2.01";
  sim::SensorModel other(pq);
  ports.Attach(5, other);
  const ScanResult r = ScanForSensors(app, {{Com(5)}, 1});
  ASSERT_EQ(r.found.size(), 1u);
  EXPECT_EQ(r.found.front().family, "K-VOR-PQ");
  EXPECT_FALSE(r.found.front().ours);
  EXPECT_TRUE(r.found.front().model.empty());
}

TEST_F(SensorScan, APortThatCannotBeOpenedIsSkippedWithItsReasonAndNotTriedAgain) {
  const ScanResult r = ScanForSensors(app, {{Com(9), Com(4)}, 1});
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.skipped.front().target.name, "COM9");
  EXPECT_FALSE(r.skipped.front().why.empty());
  EXPECT_EQ(RatesTried(9).size(), 1u);
  ASSERT_EQ(r.found.size(), 1u);
  EXPECT_EQ(r.found.front().target.name, "COM4");
}

TEST_F(SensorScan, ACancelStopsBeforeTheNextTryAndKeepsWhatWasFound) {
  std::vector<std::string> steps;
  const ScanResult r = ScanForSensors(app, {{Com(1), Com(2), Com(3)}, 1}, [&](const ScanStep& s) {
    steps.push_back(s.target.name + "@" + std::to_string(s.baudIndex) + " " +
                    std::to_string(s.done) + "/" + std::to_string(s.total));
    return steps.size() < 3;
  });
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(steps, (std::vector<std::string>{"COM1@1 0/15", "COM2@1 5/15", "COM2@0 6/15"}));
  ASSERT_EQ(r.found.size(), 1u);
  EXPECT_EQ(RatesTried(2).size(), 1u);
  EXPECT_TRUE(RatesTried(3).empty());
}

TEST_F(SensorScan, LeavesTheLinksPortRateAndFirmwareTextAsTheyWere) {
  ASSERT_TRUE(Connect());
  const std::string firmware = app.FirmwareText;
  const wire::SensorIdentity before = app.Sensor;
  ports.Close(1);
  app.Link.BaudIndex = 1;
  ScanForSensors(app, {{Com(4)}, 1});
  EXPECT_EQ(app.Link.ComPort, 1);
  EXPECT_EQ(app.Link.BaudIndex, 1);
  EXPECT_EQ(app.FirmwareText, firmware);
  EXPECT_EQ(app.Sensor.HardwareSubVersion, before.HardwareSubVersion);
}

TEST(ScanBaudOrder, TheSavedRateFirstThenTheOthersFromTheSlowest) {
  EXPECT_EQ(ScanBaudOrder(1), (std::vector<int>{1, 0, 2, 3, 4}));
  EXPECT_EQ(ScanBaudOrder(4), (std::vector<int>{4, 0, 1, 2, 3}));
  EXPECT_EQ(ScanBaudOrder(-1), (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace kvor::program
