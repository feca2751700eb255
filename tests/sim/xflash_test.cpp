// The calibration flash: the information block, page erase and the two forms of table write.
#include <gtest/gtest.h>

#include "sim/sensor_wire.h"

namespace kvor::sim::test {
namespace {

class Flash : public ::testing::Test {
 protected:
  using Pages = std::array<std::array<std::uint16_t, 256>, 10>;
  Pages Snapshot() { return sensor.Flash(); }

  SensorModel sensor;
  Link link{sensor};
};

TEST_F(Flash, FactoryInformationBlockIsValid) {
  const Received r = link.Ask(Request(24, 0x1100));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 2), 24);
  EXPECT_LE(DataWord(r.bytes, 0), 65000);
  const std::uint16_t tableSize = DataWord(r.bytes, 3);
  EXPECT_TRUE(tableSize == 1024 || tableSize == 2048) << tableSize;
  EXPECT_GT(PairAt(r.bytes, 6 + 2 * 8), 0);   // slope x 1024
  EXPECT_GT(PairAt(r.bytes, 6 + 2 * 10), 0);  // span
  EXPECT_GT(PairAt(r.bytes, 6 + 2 * 12), 0);  // start
}

TEST_F(Flash, InformationBlockWriteIsReadBack) {
  std::array<std::uint16_t, 15> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint16_t>(0xA000 + i);
  const Received ack = link.Ask(RequestWithRecord(23, 0x1100, block));
  ASSERT_EQ(ack.bytes.size(), 36u);
  EXPECT_EQ(WordAt(ack.bytes, 2), 23);
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(sensor.Flash()[1][i], block[i]) << i;
  EXPECT_EQ(sensor.Flash()[1][15], 0xFFFF);

  const Received read = link.Ask(Request(24, 0x1100));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(DataWord(read.bytes, i), block[i]) << i;
}

TEST_F(Flash, InformationBlockAtAnotherAddressIsNotStored) {
  const Pages before = Snapshot();
  EXPECT_EQ(link.Ask(Request(23, 0x1200, {1, 2, 3})).bytes.size(), 36u);
  EXPECT_EQ(sensor.Flash(), before);
}

TEST_F(Flash, EraseFillsExactlyTheAddressedPageWithOnes) {
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE(page);
    for (auto& p : sensor.Flash()) p.fill(0x1234);
    const Received ack = link.Ask(Request(180, static_cast<std::uint16_t>(0x1000 + 0x100 * page)));
    ASSERT_EQ(ack.bytes.size(), 36u);
    EXPECT_EQ(WordAt(ack.bytes, 2), 180);
    for (int p = 0; p < 10; ++p) {
      const std::uint16_t expected = p == page ? 0xFFFF : 0x1234;
      EXPECT_EQ(sensor.Flash()[p][0], expected) << "page " << p;
      EXPECT_EQ(sensor.Flash()[p][255], expected) << "page " << p;
    }
  }
}

TEST_F(Flash, EraseOfAnAddressThatIsNoPageStartErasesNothing) {
  const Pages before = Snapshot();
  for (const std::uint16_t address : {0x0F00, 0x1201, 0x1A00, 0xFFFF}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(link.Ask(Request(180, address)).bytes.size(), 36u);
  }
  EXPECT_EQ(sensor.Flash(), before);
}

TEST_F(Flash, BlockWriteStoresItsWordsAtTheAddress) {
  const Received ack = link.Ask(Request(182, 0x1208, {8, 11, 12, 13, 14, 15, 16, 17, 18, 0xDEAD}));
  ASSERT_EQ(ack.bytes.size(), 36u);
  EXPECT_EQ(WordAt(ack.bytes, 2), 182);
  const auto& page2 = sensor.Flash()[2];
  for (int i = 0; i < 8; ++i) EXPECT_EQ(page2[8 + i], 11 + i) << i;
  EXPECT_NE(page2[16], 0xDEAD);  // only the counted words

  link.Ask(Request(182, 0x19F8, {8, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(sensor.Flash()[9][255], 8);
}

TEST_F(Flash, BlockWriteThatDoesNotFitTheFlashWritesNothing) {
  struct Case {
    std::uint16_t address;
    std::uint16_t count;
  };
  const Pages before = Snapshot();
  for (const Case c : {Case{0x19FC, 8}, Case{0x0FFC, 8}, Case{0x1200, 15}, Case{0xFFFF, 8}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.address << " count " << c.count);
    EXPECT_EQ(link.Ask(Request(182, c.address, {c.count, 1, 2, 3, 4, 5, 6, 7, 8})).bytes.size(),
              36u);
  }
  EXPECT_EQ(sensor.Flash(), before);
}

TEST_F(Flash, OlderBlockWriteRepliesWithOffsetAndPage) {
  const Received r = link.Ask(Request(102, 0xF8, {9, 21, 22, 23, 24, 25, 26, 27, 28}));
  ASSERT_EQ(r.bytes.size(), 36u);
  EXPECT_EQ(WordAt(r.bytes, 2), 102);
  EXPECT_EQ(DataWord(r.bytes, 0), 0xF8);
  EXPECT_EQ(DataWord(r.bytes, 1), 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sensor.Flash()[9][248 + i], 21 + i) << i;
}

TEST_F(Flash, OlderBlockWriteOutsideTheTablePagesWritesNothing) {
  struct Case {
    std::uint16_t offset;
    std::uint16_t page;
  };
  const Pages before = Snapshot();
  for (const Case c : {Case{0, 1}, Case{0, 10}, Case{249, 2}, Case{0xFFF8, 3}}) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " page " << c.page);
    const Received r = link.Ask(Request(102, c.offset, {c.page, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(r.bytes.size(), 36u);
    EXPECT_EQ(DataWord(r.bytes, 0), c.offset);
    EXPECT_EQ(DataWord(r.bytes, 1), c.page);
  }
  EXPECT_EQ(sensor.Flash(), before);
}

// A firmware with a quirk: every write acknowledged under another code, the data still written;
// the read answers under its own.
TEST_F(Flash, AcknowledgementsUnderAnotherCodeStillWrite) {
  sensor.SetFlashQuirks({.ackCode = 3});
  struct Case {
    RequestBytes request;
    std::uint16_t code;
  };
  const std::array<std::uint16_t, 15> block = {5, 6, 7};
  for (const Case& c :
       {Case{RequestWithRecord(23, 0x1100, block), 3}, Case{Request(180, 0x1300), 3},
        Case{Request(182, 0x1200, {8, 1, 2, 3, 4, 5, 6, 7, 8}), 3},
        Case{Request(102, 0, {4, 1, 2, 3, 4, 5, 6, 7, 8}), 3}, Case{Request(24, 0x1100), 24}}) {
    const Received r = link.Ask(c.request);
    ASSERT_EQ(r.bytes.size(), 36u);
    EXPECT_EQ(WordAt(r.bytes, 2), c.code);
  }
  EXPECT_EQ(sensor.Flash()[1][2], 7);
  EXPECT_EQ(sensor.Flash()[2][7], 8);
  EXPECT_EQ(sensor.Flash()[3][0], 0xFFFF);
  EXPECT_EQ(sensor.Flash()[4][0], 1);
}

TEST_F(Flash, AnAlteredInformationWordIsStoredAndReadAsStored) {
  sensor.SetFlashQuirks({.alteredInfoWord = 3});
  std::array<std::uint16_t, 15> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint16_t>(100 + i);
  const Received ack = link.Ask(RequestWithRecord(23, 0x1100, block));
  EXPECT_EQ(WordAt(ack.bytes, 2), 23);
  EXPECT_EQ(DataWord(ack.bytes, 3), 103) << "the acknowledgement echoes what was sent";
  const Received read = link.Ask(Request(24, 0x1100));
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(DataWord(read.bytes, i), i == 3 ? static_cast<std::uint16_t>(~103u) : block[i]) << i;
  }
}

}  // namespace
}  // namespace kvor::sim::test
