// The reply framer on arbitrary bytes, as the receive handler drives it: delivered in chunks,
// each followed by takes with or without a quiet line, in request-and-reply or in stream mode.
// Beside the sanitizers it checks that every frame taken is 36 bytes the line delivered in one
// piece, in order and without overlap, beginning with the sync word and a known reply code; and
// that a stream of whole frames built from the input comes out exactly, frame for frame, in both
// modes and at any chunking, a look-alike header in their data included.
//
// Input: a mode byte; then, for the arbitrary part, chunks (a length byte, a flags byte, that
// many bytes); the whole frames are built from the same bytes (a code pick and 32 data bytes each).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "support/fuzz_app.h"
#include "wire/frame.h"
#include "wire/reply_framer.h"

namespace {

using kvor::fuzz::InputReader;
using kvor::fuzz::Require;
using kvor::wire::FramingRule;
using kvor::wire::ReplyBytes;
using kvor::wire::ReplyFramer;

constexpr std::size_t kFrame = kvor::wire::kFrameBytes;

// Feeds `line` in the chunks `input` picks and returns where each frame taken began in it; checks
// each frame against the line.
// With `wholeFrames` the line holds whole frames back to back, and it falls quiet only between
// two of them (a slow trigger), never inside one.
std::vector<std::size_t> Frame(const std::vector<std::uint8_t>& line, bool stream,
                               InputReader& input, bool wholeFrames) {
  ReplyFramer framer;
  ReplyBytes frame{};
  std::vector<std::size_t> starts;
  std::size_t delivered = 0;
  std::size_t nextFree = 0;  // a frame never begins inside the one before it
  const auto take = [&](bool settled) {
    while (framer.Take(FramingRule{.stream = stream, .settled = settled}, frame)) {
      Require(kvor::wire::WordAt(&frame[0]) == kvor::wire::kSyncWord, "a frame without sync word");
      Require(kvor::wire::KnownReplyCode(kvor::wire::WordAt(&frame[2])), "a frame of no code");
      // The frame's bytes are the line's from some position on, whole: it ends where the framer's
      // bytes begin, less what it still holds.
      const std::size_t end = delivered - framer.Size();
      Require(end >= kFrame && end - kFrame >= nextFree, "a frame overlaps the one before");
      for (std::size_t i = 0; i < kFrame; ++i) {
        Require(frame[i] == line[end - kFrame + i], "a frame glued from bytes apart");
      }
      starts.push_back(end - kFrame);
      nextFree = end;
    }
    Require(framer.Missing() >= 1, "the framer lacks nothing and takes nothing");
    Require(framer.Size() <= ReplyFramer::kCapacity, "the framer holds more than its room");
  };
  while (delivered < line.size()) {
    const std::size_t length = 1 + input.Byte() % 80;
    const std::uint8_t flags = input.Byte();
    const std::size_t n = std::min(length, line.size() - delivered);
    const std::size_t taken = framer.Append(line.data() + delivered, n);
    Require(taken == n || framer.Room() == 0, "the framer refused bytes it had room for");
    delivered += taken;
    if (taken < n) {
      take(false);
      continue;
    }
    take((flags & 1) != 0 && (!wholeFrames || delivered % kFrame == 0));
  }
  take(true);
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t mode = input.Byte();
  const bool stream = (mode & 1) != 0;

  // Arbitrary bytes: whatever the framer takes is whole and in order.
  std::vector<std::uint8_t> line(data, data + size);
  InputReader chunks(data, size);
  Frame(line, stream, chunks, false);

  // Whole frames back to back, made of the input: every one comes out, in order.
  constexpr std::uint16_t kCodes[] = {1, 2, 8, 10, 11, 18, 19, 24, 28, 180, 182};
  std::vector<std::uint8_t> frames;
  std::vector<std::size_t> expected;
  InputReader build(data, size);
  while (!build.Empty() && frames.size() < 64 * kFrame) {
    const std::uint16_t code = kCodes[build.Byte() % std::size(kCodes)];
    expected.push_back(frames.size());
    frames.push_back(0x00);
    frames.push_back(0xAA);
    frames.push_back(static_cast<std::uint8_t>(code >> 8));
    frames.push_back(static_cast<std::uint8_t>(code & 0xFF));
    for (std::size_t i = 4; i < kFrame; ++i) frames.push_back(build.Byte());
  }
  InputReader again(data, size);
  Require(Frame(frames, stream, again, true) == expected, "a whole frame of a clean line was lost");
  return 0;
}
