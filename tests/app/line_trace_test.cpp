// The trace of the line: its lines, when they reach the sink, and what it does when the sink fails;
// then the trace of a real exchange on the simulated sensor, byte for byte against what the
// sensor received and sent.
#include "app/line_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "program/identification.h"
#include "program/line_trace_file.h"
#include "support/rig.h"
#include "support/temp_dir.h"

namespace kvor::app {
namespace {

using Direction = LineTrace::Direction;

TEST(LineTrace, OneLineEachWithTimePortDirectionAndHexBytes) {
  std::string out;
  {
    LineTrace trace([&out](std::string_view b) { return out += b, std::error_code(); }, 100.0);
    const std::uint8_t frame[] = {0x00, 0x55, 0x00, 0x08, 0xAB};
    trace.Record(100.0, 1, Direction::Sent, frame, sizeof frame);
    trace.Record(100.0041235, 12, Direction::Received, frame, 2);
    trace.Record(101.25, 1, Direction::ReceivedRaw, frame + 4, 1);
    trace.Record(99.0, 1, Direction::Dropped, frame + 3, 2);
    EXPECT_EQ(out, "") << "lines gather until they are due";
  }
  EXPECT_EQ(out,
            "0.000000 COM1 TX 00 55 00 08 AB\n"
            "0.004124 COM12 RX 00 55\n"
            "1.250000 COM1 RX-RAW AB\n"
            "0.000000 COM1 RX-DROP 08 AB\n");
}

TEST(LineTrace, LinesGoOutWhenARequestHasBeenWrittenAndAQuarterSecondHasPassed) {
  int writes = 0;
  LineTrace trace([&writes](std::string_view) { return ++writes, std::error_code(); }, 0.0);
  const std::uint8_t b[] = {1};
  trace.Record(0.1, 1, Direction::Sent, b, 1);
  trace.RequestWritten(0.1);
  EXPECT_EQ(writes, 0);
  trace.Record(0.3, 1, Direction::Sent, b, 1);
  trace.RequestWritten(0.3);
  EXPECT_EQ(writes, 1);
  trace.RequestWritten(0.9);
  EXPECT_EQ(writes, 1) << "nothing gathered, nothing written";
  trace.Record(1.0, 1, Direction::Received, b, 1);
  trace.Flush();
  EXPECT_EQ(writes, 2);
}

TEST(LineTrace, ASinkThatFailsStopsTheTraceAndKeepsWhy) {
  int writes = 0;
  LineTrace trace(
      [&writes](std::string_view) {
        ++writes;
        return std::make_error_code(std::errc::no_space_on_device);
      },
      0.0);
  const std::uint8_t b[] = {1};
  trace.Record(0.0, 1, Direction::Sent, b, 1);
  trace.Flush();
  trace.Record(1.0, 1, Direction::Sent, b, 1);
  trace.Flush();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(trace.Failure(), std::errc::no_space_on_device);
}

std::vector<std::string> LinesOf(const std::string& text, std::string_view kind) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string time, port, dir;
    words >> time >> port >> dir;
    if (dir == kind) out.push_back(line.substr(time.size() + port.size() + dir.size() + 3));
  }
  return out;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char two[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += (i ? " " : "") + std::string(two);
  }
  return out;
}

// The connect sequence, traced into a file: each frame the sensor received is a TX line, in
// order; the firmware text came raw; the trace's file begins with its own header line.
TEST(LineTrace, TheConnectSequenceIsTracedFrameByFrame) {
  test::Rig rig;
  const std::filesystem::path file = rig.programDir.path() / "trace.txt";
  ASSERT_TRUE(program::StartLineTrace(rig.app, file).ok());
  ASSERT_TRUE(rig.Connect());
  program::StopLineTrace(rig.app);
  const std::string text = test::ReadAll(file);
  EXPECT_TRUE(text.starts_with("# K-VOR-MZ-Vediv Version 3.18 line trace, begun ")) << text;

  const std::vector<std::string> sent = LinesOf(text, "TX");
  const auto& log = rig.sensor.FrameLog();
  ASSERT_EQ(sent.size(), log.size());
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(sent[i], Hex(log[i].bytes)) << i;
  EXPECT_EQ(LinesOf(text, "RX").size(), log.size() - 2)
      << "every request but the dummy frame and the firmware request is answered by a frame";
  ASSERT_EQ(LinesOf(text, "RX-RAW").size(), 1u);
  EXPECT_TRUE(LinesOf(text, "RX-RAW").front().starts_with("4B 2D 56 4F 52 2D 4D 5A")) << "K-VOR-MZ";
}

// Bytes that begin no reply are in the trace too, as the handler dropped them.
TEST(LineTrace, StrayBytesBeforeAReplyAreTracedAsDropped) {
  test::Rig rig;
  ASSERT_TRUE(rig.Connect());
  const std::filesystem::path file = rig.programDir.path() / "trace.txt";
  ASSERT_TRUE(program::StartLineTrace(rig.app, file).ok());
  rig.sensor.AddFault({1, sim::FaultKind::Prefix, 0, 5});
  EXPECT_EQ(com232::CheckLine(rig.app), 8);
  program::StopLineTrace(rig.app);
  const std::string text = test::ReadAll(file);
  const std::vector<std::string> dropped = LinesOf(text, "RX-DROP");
  ASSERT_EQ(dropped.size(), 1u) << text;
  EXPECT_EQ(dropped.front().size(), 5u * 3 - 1) << "five bytes";
  EXPECT_EQ(LinesOf(text, "RX").size(), 1u);
}

// The trace goes on into the file it made: a link put in its place meanwhile is not written
// through, and the trace stops and says so instead.
TEST(LineTrace, ALinkPutInPlaceOfTheFileStopsTheTraceAndIsNotFollowed) {
  test::Rig rig;
  const std::filesystem::path file = rig.programDir.path() / "trace.txt";
  const std::filesystem::path other = rig.programDir.path() / "other.txt";
  { std::ofstream(other) << "keep"; }
  ASSERT_TRUE(program::StartLineTrace(rig.app, file).ok());
  std::filesystem::remove(file);
  std::filesystem::create_symlink(other, file);
  ASSERT_TRUE(rig.Connect());
  program::StopLineTrace(rig.app);
  EXPECT_EQ(test::ReadAll(other), "keep");
  const auto& said = rig.ui.StatusHistory();
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& t) {
                            return t.starts_with("Line trace not written: trace.txt: ");
                          }),
            1)
      << "said once";
  EXPECT_TRUE(rig.app.Trace == nullptr);
}

}  // namespace
}  // namespace kvor::app
