// Replies framed on their sync word: what comes out of the streams a real line delivers.
#include "wire/reply_framer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvor::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply frame whose data words count up from `mark`: 00 AA, code, mark, mark + 1, ...
Bytes Reply(std::uint16_t code, std::uint16_t mark) {
  Bytes b{0x00, 0xAA};
  const auto put = [&b](std::uint16_t w) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
  };
  put(code);
  for (int i = 0; i < 16; ++i) put(static_cast<std::uint16_t>(mark + i));
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Cut(Bytes b, std::size_t keep) {
  b.resize(keep);
  return b;
}
Bytes Tail(const Bytes& b, std::size_t from) {
  return {b.begin() + static_cast<long>(from), b.end()};
}
Bytes Inserted(Bytes b, std::size_t at, std::uint8_t byte) {
  b.insert(b.begin() + static_cast<long>(at), byte);
  return b;
}

// The frames taken out of `stream`, delivered in chunks of `chunk` bytes (1: byte by byte), as
// the mark of each (its first word after the code).
std::vector<std::uint16_t> Frames(const Bytes& stream, FramingRule rule, std::size_t chunk,
                                  int* missing = nullptr) {
  ReplyFramer framer;
  ReplyBytes frame{};
  std::vector<std::uint16_t> marks;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - at);
    EXPECT_EQ(framer.Append(stream.data() + at, n), n);
    while (framer.Take(rule, frame)) {
      EXPECT_EQ(WordAt(&frame[0]), kSyncWord) << "a frame is taken from its sync word only";
      marks.push_back(WordAt(&frame[4]));
    }
  }
  if (rule.stream) {
    // The line falls quiet.
    FramingRule quiet = rule;
    quiet.settled = true;
    while (framer.Take(quiet, frame)) marks.push_back(WordAt(&frame[4]));
  }
  if (missing != nullptr) *missing = framer.Missing();
  return marks;
}

// A frame whose data words hold the header of a `code` reply at byte `at`: 00 AA, then the code.
Bytes WithLookalike(Bytes frame, std::size_t at, std::uint16_t code) {
  frame[at] = 0x00;
  frame[at + 1] = 0xAA;
  frame[at + 2] = static_cast<std::uint8_t>(code >> 8);
  frame[at + 3] = static_cast<std::uint8_t>(code & 0xFF);
  return frame;
}

TEST(ReplyFramer, TakesWholeRepliesOnTheirSyncWordFromEveryStreamALineDelivers) {
  const Bytes a = Reply(8, 100);
  const Bytes b = Reply(8, 200);
  const Bytes c = Reply(8, 300);
  // Two measurement words 0x00AA and 0x0008 in a row look like a header inside the data.
  const Bytes lookalike = WithLookalike(Reply(8, 400), 12, 8);
  const Bytes noise{0xEE, 0x00, 0x13, 0xAA};
  // Measured value 170 (0x00AA) and left edge 18: a recorder frame's own words look like the
  // header of a recorder frame.
  const Bytes recorderLookalike = WithLookalike(Reply(18, 5), 4, 18);
  struct Case {
    const char* name;
    Bytes stream;
    bool stream_mode;
    std::vector<std::uint16_t> taken;
  };
  const Case cases[] = {
      {"a clean reply", a, false, {100}},
      {"one stray byte before", Join({{0xEE}, a}), false, {100}},
      {"stray bytes before, some of them zero", Join({noise, noise, a}), false, {100}},
      {"a stray 00 right before the sync word", Join({{0x00}, a}), false, {100}},
      {"stray bytes after, then the next reply", Join({a, {0xEE}, b}), false, {100, 200}},
      {"two replies glued", Join({a, b}), false, {100, 200}},
      {"the tail of a cut reply, then a whole one", Join({Tail(a, 11), b}), false, {200}},
      {"a reply cut short at the end", Join({a, Cut(b, 30)}), false, {100}},
      {"a header lookalike inside the data", Join({lookalike, b}), false, {400, 200}},
      {"a header lookalike inside a reply, then nothing", lookalike, false, {400}},
      // Which reply an operation takes is its own business: every well-formed one is framed.
      {"replies of other kinds are framed too",
       Join({Reply(18, 1), Reply(1, 2), Reply(28, 3), a}),
       false,
       {1, 2, 3, 100}},
      {"a start with a code the protocol does not know is not a reply",
       Join({Cut(Reply(0x1234, 1), 10), a}),
       false,
       {100}},
      {"garbled: no sync word anywhere", Bytes(80, 0x5A), false, {}},
      // Frames the sensor sends on its own (external trigger), back to back.
      {"stream: clean", Join({Reply(18, 1), Reply(18, 2), Reply(18, 3)}), true, {1, 2, 3}},
      {"stream: stray bytes between", Join({Reply(18, 1), noise, Reply(18, 2)}), true, {1, 2}},
      {"stream: a frame cut short is dropped, not glued to the next",
       Join({Reply(18, 1), Cut(Reply(18, 2), 20), Reply(18, 3), Reply(18, 4)}),
       true,
       {1, 3, 4}},
      {"stream: a frame cut short, then the last frame and a quiet line",
       Join({Reply(18, 1), Cut(Reply(18, 2), 20), Reply(18, 3)}),
       true,
       {1, 3}},
      {"stream: stray bytes right behind a frame keep it",
       Join({Reply(18, 1), Reply(18, 2), noise, Reply(18, 3)}),
       true,
       {1, 2, 3}},
      // A byte inside a frame cannot be told from a byte behind it (the frame has no checksum):
      // the frame is taken as it stands and the next one is found again.
      {"stream: a byte inside a frame",
       Join({Reply(18, 1), Inserted(Reply(18, 2), 20, 0xEE), Reply(18, 3)}),
       true,
       {1, 2, 3}},
      {"stream: a header lookalike inside the data, followed at once by the next",
       Join({WithLookalike(Reply(18, 5), 12, 18), Reply(18, 6), Reply(18, 7)}),
       true,
       {5, 6, 7}},
      {"stream: a lookalike in the measured value and left edge, then a quiet line",
       recorderLookalike,
       true,
       {0x00AA}},
      {"stream: the same frame between two others, the line quiet after it",
       Join({Reply(18, 4), recorderLookalike}),
       true,
       {4, 0x00AA}},
      {"stream: the same frame with stray bytes behind it, then quiet",
       Join({recorderLookalike, {0xEE, 0xEE, 0xEE}}),
       true,
       {0x00AA}},
      {"stream: a lookalike frame followed at once by the next",
       Join({recorderLookalike, Reply(18, 6)}),
       true,
       {0x00AA, 6}},
      {"stream: another operation's reply among the sensor's frames",
       Join({Reply(18, 1), Reply(1, 50), Reply(18, 2)}),
       true,
       {1, 50, 2}},
      {"stream: a code 19 frame counts as a recorder frame", Join({Reply(19, 9)}), true, {9}},
  };
  for (const Case& c : cases) {
    const FramingRule rule{.stream = c.stream_mode};
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, c.stream.size() + 1}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      EXPECT_EQ(Frames(c.stream, rule, chunk), c.taken);
    }
  }
}

TEST(ReplyFramer, AStreamFrameWithAStartInsideWaitsUntilTheBytesOrAQuietLineTell) {
  const Bytes cut = Join({Cut(Reply(18, 1), 20), Cut(Reply(18, 2), 16)});
  ReplyFramer framer;
  ReplyBytes frame{};
  framer.Append(cut.data(), cut.size());
  EXPECT_FALSE(framer.Take({.stream = true}, frame));
  EXPECT_EQ(framer.Missing(), 4) << "the four bytes behind it tell";
  const Bytes rest = Tail(Reply(18, 2), 16);
  framer.Append(rest.data(), 4);
  EXPECT_FALSE(framer.Take({.stream = true}, frame));
  EXPECT_EQ(framer.Missing(), 20) << "no start behind it: what stands behind the inner one tells";
  framer.Append(rest.data() + 4, rest.size() - 4);
  EXPECT_FALSE(framer.Take({.stream = true}, frame)) << "the inner frame is whole, nothing behind";
  ASSERT_TRUE(framer.Take({.stream = true, .settled = true}, frame))
      << "the line fell quiet just where the inner frame ends";
  EXPECT_EQ(WordAt(&frame[4]), 2) << "the cut frame is dropped, never glued to the next";
}

TEST(ReplyFramer, SaysHowManyBytesItStillLacks) {
  const Bytes a = Reply(8, 100);
  int missing = 0;
  Frames(Join({{0xEE, 0xEE}, Cut(a, 30)}), {}, 64, &missing);
  EXPECT_EQ(missing, 6) << "the stray bytes are gone; the reply lacks its last six";
  Frames(Bytes(40, 0xEE), {}, 64, &missing);
  EXPECT_EQ(missing, 36) << "nothing that could begin a reply is kept";
  Frames(Join({Bytes(40, 0xEE), {0x00, 0xAA}}), {}, 64, &missing);
  EXPECT_EQ(missing, 34) << "a sync word at the very end may begin one";
  Frames(Join({a, a}), {}, 64, &missing);
  EXPECT_EQ(missing, 36);
}

TEST(ReplyFramer, KnowsTheCodeOfEveryReplyFrameAndNoOther) {
  for (const std::uint16_t code :
       {1, 2, 3, 4, 5, 6, 8, 10, 11, 18, 19, 23, 24, 28, 102, 180, 182, 190}) {
    EXPECT_TRUE(KnownReplyCode(code)) << code;
  }
  // No answer (dummy frame), raw answers (firmware text, video blocks), and codes of nothing.
  for (const std::uint16_t code : {0, 7, 9, 12, 20, 0xAA, 0x55, 0x1234, 0xFFFF}) {
    EXPECT_FALSE(KnownReplyCode(code)) << code;
  }
}

TEST(ReplyFramer, TheEchoReplyIsTakenAsItComes) {
  ReplyFramer framer;
  Bytes shifted = Join({{0x12, 0x34}, Cut(Reply(5, 1), 34)});
  framer.Append(shifted.data(), shifted.size());
  ReplyBytes frame{};
  ASSERT_TRUE(framer.TakeRaw(frame));
  EXPECT_EQ(WordAt(&frame[2]), kSyncWord) << "word 1 holds the sync word; the check decides";
}

TEST(ReplyFramer, KeepsNoMoreThanItsCapacity) {
  ReplyFramer framer;
  const Bytes big(ReplyFramer::kCapacity + 100, 0xEE);
  EXPECT_EQ(framer.Append(big.data(), big.size()), ReplyFramer::kCapacity);
  EXPECT_EQ(framer.Append(big.data(), 1), 0u);
  ReplyBytes frame{};
  EXPECT_FALSE(framer.Take({}, frame));
  EXPECT_EQ(framer.Size(), 0u) << "bytes that cannot begin a reply make room";
}

}  // namespace
}  // namespace kvor::wire
