#include "wire/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvor::wire {
namespace {

TEST(CommandFrame, CarriesHeaderCodeArgumentAndWordsMostSignificantByteFirst) {
  ByteBuffer tx{};
  tx.fill(0xEE);
  FrameWords data{};
  BuildCommandFrame(cmd::kChangeBaud, 4, data, tx);
  const std::vector<std::uint8_t> head(tx.begin(), tx.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x00, 0x55, 0x00, 0xBE, 0x00, 0x04}));
  for (std::size_t i = 6; i < kFrameBytes; ++i) EXPECT_EQ(tx[i], 0) << "byte " << i;
  EXPECT_EQ(tx[kFrameBytes], 0xEE) << "nothing beyond the 36 bytes is touched";

  for (int i = 0; i < 16; ++i) data[i] = static_cast<std::uint16_t>(0x0102 * (i + 1));
  BuildCommandFrame(0x1234, 0xABCD, data, tx);
  EXPECT_EQ(WordAt(&tx[2]), 0x1234);
  EXPECT_EQ(WordAt(&tx[4]), 0xABCD);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(WordAt(&tx[6 + 2 * i]), data[i]) << "word " << i;
}

ByteBuffer Reply(std::uint16_t code) {
  ByteBuffer rx{};
  rx[1] = 0xAA;
  rx[2] = static_cast<std::uint8_t>(code >> 8);
  rx[3] = static_cast<std::uint8_t>(code);
  for (int i = 4; i < 36; ++i) rx[i] = static_cast<std::uint8_t>(i);
  return rx;
}

struct DecodeCase {
  std::uint16_t code;
  int kind;
  bool sixteenWordsFromByte4;
};

class ReplyDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ReplyDecoding, ChoosesShapeAndKindByReplyCode) {
  const auto& c = GetParam();
  FrameWords data{};
  data.fill(0x7777);
  const ByteBuffer rx = Reply(c.code);
  EXPECT_EQ(DecodeReplyFrame(rx, data), c.kind);
  if (c.sixteenWordsFromByte4) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i], WordAt(&rx[4 + 2 * i])) << "word " << i;
  } else {
    for (int i = 0; i < 15; ++i) EXPECT_EQ(data[i], WordAt(&rx[6 + 2 * i])) << "word " << i;
    EXPECT_EQ(data[15], 0x7777) << "word 15 keeps its value";
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, ReplyDecoding,
                         ::testing::Values(DecodeCase{8, 8, true}, DecodeCase{18, 18, true},
                                           DecodeCase{19, 18, true}, DecodeCase{28, 28, true},
                                           DecodeCase{10, 1, false}, DecodeCase{5, 1, false},
                                           DecodeCase{0, 1, false}, DecodeCase{0xFFF8, 1, false},
                                           DecodeCase{0x8008, 1, false}));

}  // namespace
}  // namespace kvor::wire
