// The X-FLASH write and read sequences against the simulated sensor: what crosses the wire, what
// the sensor's flash holds afterwards, what the operator sees, and faults on the way.
#include "calib/xflash.h"

#include <gtest/gtest.h>

#include "calib/calib_rig.h"
#include "sim/wire_words.h"

namespace kvor::calib::test {
namespace {

using gui::Graph;

// Runs the write and read sequences of the panel against a simulated sensor and checks the frames
// sent, the flash contents, the status texts and the graph. From sub-version 318 on a write sends
// the information block, eight page erases and 256 blocks by address; at 317 it sends the erases
// and then blocks by page and offset. Faults are placed by reply number, so the order of frames is
// what the numbers in the tests rest on. Callbacks scheduled on the pump run inside the waits of a
// transfer and observe or disturb it midway.
constexpr int kInfoWrite = 0x17;
constexpr int kInfoRead = 0x18;
constexpr int kErase = 0xB4;
constexpr int kBlock = 0xB6;
// The older form's block frame: its argument is the offset inside a page and its first data word
// the page, where the newer form puts a full address in the argument.
constexpr int kBlockByPage = 0x66;

// Replies count from 1, and in these tests number 1 answers the first frame of the write. In the
// newer form the erases are answered by 2 to 9 and the blocks from 10 on; in the older form the
// erases take 1 to 8 and the blocks start at 9.
sim::Fault FaultAt(int reply, sim::FaultKind kind) {
  sim::Fault f;
  f.replyNumber = reply;
  f.kind = kind;
  return f;
}

// Connected, in service mode, the test table loaded, both boxes ticked.
void ReadyToWrite(CalibRig& rig) {
  // A failing ASSERT returns from this helper alone, and the calling test carries on.
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  // Must come before the load: the file button is dimmed outside the service mode, and a dimmed
  // button takes no click.
  rig.ServiceMode();
  rig.LoadTestTable();
  rig.Tick(true, true);
}

// The range is half open and counted in table words, so 0 to 99 * 8 covers 99 whole blocks.
void ExpectTableInFlash(CalibRig& rig, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    // Stops at the first wrong word, so a shifted table reports one failure and not thousands.
    ASSERT_EQ(rig.FlashTableWord(i), TableWord(i)) << "table word " << i;
  }
}

TEST(XFlashWrite, NewerFormSendsTheBlockTheErasesAndTheTableAndTheFlashHoldsThem) {
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  const InfoBlock read = rig.app.Calib.CalibInfo;  // as the connect sequence read it
  rig.ui.SetInt(Ctl::CalibInfo1, 4711);
  rig.ui.SetReal(Ctl::CalibSpan, 70000);
  rig.ui.SetReal(Ctl::CalibStart, -2500);
  rig.ui.SetReal(Ctl::CalibSlope, 9.0);  // not written from 318 on
  rig.ui.Click(Ctl::CalibWrite);

  // The information block is read back before the table's pages are erased.
  std::vector<int> expected = {kInfoWrite, kInfoRead};
  expected.insert(expected.end(), 8, kErase);
  expected.insert(expected.end(), 256, kBlock);
  EXPECT_EQ(rig.ReceivedCodes(), expected);

  const auto& log = rig.sensor.FrameLog();
  EXPECT_EQ(log[0].Argument(), 0x1100);
  EXPECT_EQ(log[1].Argument(), 0x1100);
  const auto erases = rig.Frames(kErase);
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(erases[p].Argument(), 0x1200 + 0x100 * p);
    EXPECT_GE(log[3 + p].time - log[2 + p].time, 0.1) << "a pause after each erase";
  }
  const auto blocks = rig.Frames(kBlock);
  for (int b = 0; b < 256; ++b) {
    ASSERT_EQ(blocks[b].Argument(), 0x1200 + 8 * b);
    ASSERT_EQ(blocks[b].DataWord(0), 8);
    ASSERT_EQ(blocks[b].DataWord(8), TableWord(8 * b + 7));
    ASSERT_EQ(blocks[b].DataWord(9), 0);
    if (b > 0) {
      ASSERT_GE(blocks[b].time - blocks[b - 1].time, 0.01);
    }
  }

  ExpectTableInFlash(rig, 0, 2048);
  const auto& page1 = rig.sensor.Flash()[1];
  EXPECT_EQ(page1[0], 12);
  EXPECT_EQ(page1[1], 4711);
  EXPECT_EQ(page1[2], 56);
  EXPECT_EQ(page1[3], 2048);
  EXPECT_EQ(sim::JoinPair(page1[10], page1[11]), 70000);
  EXPECT_EQ(sim::JoinPair(page1[12], page1[13]), -2500);
  for (int w : {4, 5, 6, 7, 8, 9, 14}) EXPECT_EQ(page1[w], read[w]) << "word " << w;

  for (const char* text : {"XF-write PAGE1 ...", "XF-read PAGE1 ...", "XF-write PAGE1 ... OK!",
                           "XF-erase OK: PAGE2 ... 0x1200", "XF-erase OK: PAGE9 ... 0x1900",
                           "XF-write OK: PAGE2 ... 0x1207", "XF-write OK: PAGE2 ... 0x120F",
                           "XF-write OK: PAGE3 ... 0x1307", "XF-write OK: PAGE9 ... 0x19FF"}) {
    EXPECT_TRUE(rig.StatusShown(text)) << text;
  }
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write successful!");
  const auto& graph = rig.ui.GraphOf(Graph::LineGraph);
  EXPECT_EQ(graph.xMin, 1);
  EXPECT_EQ(graph.xMax, 1024);
  EXPECT_TRUE(graph.rectangles.empty());
}

TEST(XFlashWrite, NewerFormShowsItsProgressAsABarOverTheFlashAddresses) {
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  std::vector<kvor::test::FakeUi::GraphState> seen;
  std::vector<std::size_t> blocksSent;
  for (double t = 1.0; t < 12.0; t += 1.0) {
    // The callback copies the graph and the number of blocks sent at the same instant, while the
    // click further down is still being handled. Scheduling has to come before that click, which
    // returns once the write has ended.
    rig.pump.At(rig.pump.Timer() + t, [&] {
      seen.push_back(rig.ui.GraphOf(Graph::LineGraph));
      blocksSent.push_back(rig.Frames(kBlock).size());
    });
  }
  rig.ui.Click(Ctl::CalibWrite);

  int bars = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Samples from before the first bar or after the end have no rectangle and say nothing about
    // progress.
    if (seen[i].rectangles.empty()) continue;
    ++bars;
    EXPECT_EQ(seen[i].xMin, 0x1000);
    // The axis spans ten pages of 0x100 addresses, while the table fills 0x1200 to 0x19FF.
    EXPECT_EQ(seen[i].xMax, 0x1A00);
    const auto& bar = seen[i].rectangles.back();
    EXPECT_EQ(bar.x0, 1);
    EXPECT_EQ(bar.y0, 0);
    EXPECT_EQ(bar.y1, 1);
    EXPECT_EQ(bar.fill, gui::kGreen);
    // The bar reaches the last acknowledged block, one behind the block on its way.
    EXPECT_GE(bar.x1, 0x1200 + 8.0 * (static_cast<double>(blocksSent[i]) - 2));
    // With 50 blocks sent, the last acknowledged one starts at 0x1200 + 8 * 48 = 0x1380 and the
    // one on its way at 0x1388. The bar has to end between the two, so it never shows a block that
    // has not been sent.
    EXPECT_LE(bar.x1, 0x1200 + 8.0 * (static_cast<double>(blocksSent[i]) - 1));
  }
  EXPECT_GE(bars, 3) << "the bar is seen growing while the write runs";
}

TEST(XFlashWrite, NewerFormEndsAtTheFirstBlockWithoutReplyAndSaysTheTableIsIncomplete) {
  // The sensor misses block 100, or falls silent from it on: reply 1 + 1 + 8 + 100 (the
  // information block's write and its read-back first).
  for (const auto kind : {sim::FaultKind::Drop, sim::FaultKind::GoSilent}) {
    SCOPED_TRACE(static_cast<int>(kind));
    CalibRig rig(Sensor318());
    ReadyToWrite(rig);
    rig.sensor.AddFault(FaultAt(110, kind));
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.Frames(kBlock).size(), 100u);
    EXPECT_TRUE(rig.StatusShown("Timeout-RS-232..."));
    EXPECT_EQ(rig.ui.StatusLine(), kTableIncomplete) << "the pages are erased: write again";
    EXPECT_FALSE(rig.StatusShown("XF-write successful!"));
    ExpectTableInFlash(rig, 0, 99 * 8);
  }
}

TEST(XFlashWrite, NewerFormAfterAMissedStepDoesNotSaySuccessful) {
  struct Case {
    int reply;  // the reply that goes missing
    const char* end;
  };
  // The information block's acknowledgement (1), its read-back (2): the table is whole, the
  // block not; page 4's erase (5): the table is not to be trusted.
  for (const Case c : {Case{1, kIncomplete}, Case{2, kIncomplete}, Case{5, kTableIncomplete}}) {
    SCOPED_TRACE(c.reply);
    CalibRig rig(Sensor318());
    ReadyToWrite(rig);
    rig.sensor.AddFault(FaultAt(c.reply, sim::FaultKind::Drop));
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.Frames(kBlock).size(), 256u) << "the write goes on";
    EXPECT_TRUE(rig.StatusShown("Timeout-RS-232..."));
    EXPECT_EQ(rig.ui.StatusLine(), c.end);
  }
}

sim::Fault WrongCodeAt(int reply, std::uint16_t code) {
  sim::Fault f = FaultAt(reply, sim::FaultKind::WrongCode);
  f.code = code;
  return f;
}

// An acknowledgement under another code than the step's (junk that starts like a reply, the
// answer to something else) is no acknowledgement: the step fails with its own text and the end
// does not say written.
TEST(XFlashWrite, OnlyAReplyUnderTheStepsOwnCodeAcknowledgesIt) {
  struct Case {
    const char* name;
    sim::Identity identity;
    int reply;
    std::uint16_t code;
    const char* shown;   // the failed step's text
    std::size_t blocks;  // table blocks sent
    const char* end;
  };
  const Case cases[] = {
      {"information block as a read", Sensor318(), 1, 0x18,
       "XF-write PAGE1 ... not acknowledged (code 0x18)!", 256, kIncomplete},
      {"erase of page 3 as a table block", Sensor318(), 1 + 1 + 2, 0x66,
       "XF-erase PAGE3 ... 0x1300 not acknowledged (code 0x66)!", 256, kTableIncomplete},
      {"block 100 as a parameter write", Sensor318(), 1 + 1 + 8 + 100, 0x01,
       "XF-write PAGE5 ... 0x151F not acknowledged (code 0x1)!", 100, kTableIncomplete},
      {"older block at page 2, offset 8, as a newer one", Sensor317(), 8 + 2, 0xB6,
       "X-FLASH-write PAGE2 ... offset 8 not acknowledged (code 0xB6)!", 256, kTableIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalibRig rig(c.identity);
    ReadyToWrite(rig);
    rig.sensor.AddFault(WrongCodeAt(c.reply, c.code));
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_TRUE(rig.StatusShown(c.shown));
    EXPECT_EQ(rig.Frames(c.identity.subVersion >= 318 ? kBlock : kBlockByPage).size(), c.blocks);
    EXPECT_EQ(rig.ui.StatusLine(), c.end);
  }
  // The information block not acknowledged is not read back either.
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  rig.Tick(true, false);
  rig.sensor.AddFault(WrongCodeAt(1, 0x18));
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_EQ(rig.ReceivedCodes(), std::vector<int>{kInfoWrite});
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write PAGE1 ... not acknowledged (code 0x18)!");
}

// A sensor whose every flash acknowledgement comes under another code: nothing counts as done.
TEST(XFlashWrite, ASensorAcknowledgingUnderAnotherCodeGetsNothingCalledWritten) {
  for (const auto& identity : {Sensor318(), Sensor317()}) {
    SCOPED_TRACE(identity.subVersion);
    CalibRig rig(identity);
    ReadyToWrite(rig);
    rig.sensor.SetFlashQuirks({.ackCode = 0x18});
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.ui.StatusLine(), kTableIncomplete);
    EXPECT_TRUE(rig.StatusShown("XF-erase PAGE9 ... 0x1900 not acknowledged (code 0x18)!"));
    if (identity.subVersion >= 318) {
      EXPECT_TRUE(rig.StatusShown("XF-write PAGE1 ... not acknowledged (code 0x18)!"));
      EXPECT_TRUE(rig.StatusShown("XF-write PAGE2 ... 0x1207 not acknowledged (code 0x18)!"));
      EXPECT_EQ(rig.Frames(kBlock).size(), 1u) << "the first block not acknowledged ends it";
    } else {
      EXPECT_EQ(rig.StatusCount("X-FLASH-write PAGE9 ... offset 248 not acknowledged (code 0x18)!"),
                1);
    }
  }
}

// The information block is read back and compared word by word; a sensor that keeps it otherwise
// has not had it written.
TEST(XFlashWrite, TheInformationBlockIsReadBackAndADifferenceIsNoSuccess) {
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table);
    CalibRig rig(Sensor318());
    ReadyToWrite(rig);
    rig.Tick(true, table);
    rig.sensor.SetFlashQuirks({.alteredInfoWord = 3});
    rig.ui.Click(Ctl::CalibWrite);
    const std::string differs = "XF-write PAGE1 ... read back: word 3 is " +
                                std::to_string(static_cast<std::uint16_t>(~2048u)) + ", not 2048";
    EXPECT_TRUE(rig.StatusShown(differs));
    EXPECT_FALSE(rig.StatusShown("XF-write PAGE1 ... OK!"));
    EXPECT_EQ(rig.ui.StatusLine(), table ? kIncomplete : differs);
    EXPECT_EQ(rig.ReceivedCodes()[1], kInfoRead);
  }
  // Two words kept otherwise: the first is named, the rest counted.
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  rig.Tick(true, false);
  sim::Fault wrong = FaultAt(2, sim::FaultKind::WrongWord);  // the read-back's word 0
  wrong.word = 0;
  wrong.value = 99;
  rig.sensor.AddFault(wrong);
  rig.sensor.SetFlashQuirks({.alteredInfoWord = 12});
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write PAGE1 ... read back: word 0 is 99, not 12 (+1 more)");
}

TEST(XFlashWrite, AReadBackThatDoesNotComeOrIsNoBlockIsNoSuccess) {
  struct Case {
    sim::Fault fault;
    const char* shown;
  };
  for (const Case& c : {Case{FaultAt(2, sim::FaultKind::Drop), "Timeout-RS-232..."},
                        Case{WrongCodeAt(2, 0x17), "XF-read PAGE1 ... wrong reply (code 0x17)!"}}) {
    SCOPED_TRACE(c.shown);
    CalibRig rig(Sensor318());
    ReadyToWrite(rig);
    rig.Tick(true, false);
    rig.sensor.AddFault(c.fault);
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.ReceivedCodes(), (std::vector<int>{kInfoWrite, kInfoRead}));
    EXPECT_EQ(rig.ui.StatusLine(), c.shown);
  }
}

TEST(XFlashWrite, OlderFormWritesPageByPageAndEndsWithTheWholeRangeGrey) {
  CalibRig rig(Sensor317());
  ReadyToWrite(rig);
  kvor::test::FakeUi::GraphState midway;
  // Captured from inside the running write; five seconds in, the table is expected to be partly
  // sent.
  rig.pump.At(rig.pump.Timer() + 5.0, [&] { midway = rig.ui.GraphOf(Graph::LineGraph); });
  rig.ui.Click(Ctl::CalibWrite);
  // Half-way the bar runs over the table's words, wider than the sensor's 1024 pixels.
  EXPECT_EQ(midway.xMin, 1);
  EXPECT_EQ(midway.xMax, 2048);
  ASSERT_FALSE(midway.rectangles.empty());
  EXPECT_GT(midway.rectangles.back().x1, 200);
  EXPECT_LT(midway.rectangles.back().x1, 2040);

  // The information box is ticked as well, and still no such frame goes out at this sub-version.
  std::vector<int> expected(8, kErase);
  expected.insert(expected.end(), 256, kBlockByPage);
  EXPECT_EQ(rig.ReceivedCodes(), expected) << "no information block below 316";
  const auto blocks = rig.Frames(kBlockByPage);
  for (int b = 0; b < 256; ++b) {
    // Block 100, for example, goes to page 2 + 100 / 32 = 5 at offset 8 * (100 % 32) = 32, and
    // starts with table word 800.
    ASSERT_EQ(blocks[b].Argument(), 8 * (b % 32));
    ASSERT_EQ(blocks[b].DataWord(0), 2 + b / 32);
    ASSERT_EQ(blocks[b].DataWord(1), TableWord(8 * b));
  }
  ExpectTableInFlash(rig, 0, 2048);
  for (int page = 2; page <= 9; ++page) {
    EXPECT_TRUE(rig.StatusShown("X-FLASH-write OK: PAGE" + std::to_string(page) + " ..."));
  }
  EXPECT_EQ(rig.ui.StatusLine(), "X-FLASH Data successfully written!");
  // The start of the last block, 8 * 255, and not the number of words written.
  EXPECT_EQ(rig.ui.GetInt(Ctl::MainAnalog1), 2040);
  const auto& graph = rig.ui.GraphOf(Graph::LineGraph);
  EXPECT_EQ(graph.xMin, 1);
  EXPECT_EQ(graph.xMax, 1024);
  ASSERT_FALSE(graph.rectangles.empty());
  const auto& last = graph.rectangles.back();
  EXPECT_EQ(last.x0, 1);
  // The grey bar ends at the pixel count because the axis has been set back to 1024 by then.
  EXPECT_EQ(last.x1, 1024);
  EXPECT_EQ(last.fill, gui::kLightGrey160);
  const auto& before = graph.rectangles[graph.rectangles.size() - 2];
  // The bar before it stops at 8 * 254: the last block is shown by the grey bar in place of a
  // green one of its own.
  EXPECT_EQ(before.x1, 2032);
  EXPECT_EQ(before.fill, gui::kGreen);
}

TEST(XFlashWrite, OlderFormTimeOutOnPage4SkipsToPage5AndTheEndSaysSo) {
  CalibRig rig(Sensor317());
  ReadyToWrite(rig);
  rig.sensor.AddFault(FaultAt(8 + 64 + 3, sim::FaultKind::Drop));  // page 4, offset 16
  rig.ui.Click(Ctl::CalibWrite);

  const auto blocks = rig.Frames(kBlockByPage);
  ASSERT_EQ(blocks.size(), 256u - 29);
  EXPECT_EQ(blocks[66].DataWord(0), 4);
  EXPECT_EQ(blocks[66].Argument(), 16);
  EXPECT_EQ(blocks[67].DataWord(0), 5);
  EXPECT_EQ(blocks[67].Argument(), 0);
  EXPECT_TRUE(rig.StatusShown("Timeout-RS-232..."));
  ExpectTableInFlash(rig, 0, 512 + 24);
  EXPECT_EQ(rig.FlashTableWord(512 + 24), 0xFFFF) << "the rest of page 4 stays erased";
  ExpectTableInFlash(rig, 768, 2048);
  EXPECT_EQ(rig.ui.StatusLine(), kTableIncomplete);
}

TEST(XFlashWrite, OlderFormAgainstASensorFallenSilentTriesEachPageOnce) {
  CalibRig rig(Sensor317());
  ReadyToWrite(rig);
  rig.sensor.AddFault(FaultAt(8 + 100, sim::FaultKind::GoSilent));  // page 5, offset 24
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_EQ(rig.Frames(kBlockByPage).size(), 100u + 4);
  ExpectTableInFlash(rig, 0, 99 * 8);
  EXPECT_EQ(rig.ui.StatusLine(), kTableIncomplete);
}

// The reply names the page written: a page of the table shows as written, any other number
// leaves the text; either way the block sent was not confirmed, and the end says so.
TEST(XFlashWrite, OlderFormReplyNamingAnotherPageIsNotASuccess) {
  struct Case {
    std::uint16_t page;
    int page2Texts;
    int page7Texts;
  };
  for (const Case c : {Case{7, 32, 33}, Case{12, 33, 32}}) {
    SCOPED_TRACE(c.page);
    CalibRig rig(Sensor317());
    ReadyToWrite(rig);
    sim::Fault wrong = FaultAt(8 + 32 + 1, sim::FaultKind::WrongWord);  // page 3, offset 0
    wrong.word = 1;
    wrong.value = c.page;
    rig.sensor.AddFault(wrong);
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.Frames(kBlockByPage).size(), 256u);
    EXPECT_EQ(rig.StatusCount("X-FLASH-write OK: PAGE2 ..."), c.page2Texts);
    EXPECT_EQ(rig.StatusCount("X-FLASH-write OK: PAGE3 ..."), 31);
    EXPECT_EQ(rig.StatusCount("X-FLASH-write OK: PAGE7 ..."), c.page7Texts);
    EXPECT_EQ(rig.ui.StatusLine(), kTableIncomplete);
  }
}

TEST(XFlashWrite, KxSensorAt316WritesTheSlopeAndReadsItBack) {
  CalibRig rig(SensorKx316());
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  ASSERT_EQ(rig.app.Profile.type, wire::HardwareType::KxLine);
  rig.ServiceMode();
  rig.Tick(true, false);
  rig.ui.SetReal(Ctl::CalibSlope, 2.5);
  rig.ui.SetReal(Ctl::CalibSpan, 60000);
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_EQ(rig.ReceivedCodes(), (std::vector<int>{kInfoWrite, kInfoRead}));
  EXPECT_EQ(rig.sensor.FrameLog()[0].DataWord(8), 2560);
  EXPECT_EQ(rig.sensor.FrameLog()[0].DataWord(9), 0);
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write PAGE1 ... OK!");

  rig.ui.SetReal(Ctl::CalibSlope, 0);
  rig.ui.SetReal(Ctl::CalibSpan, 0);
  rig.ui.Click(Ctl::CalibRead);
  EXPECT_DOUBLE_EQ(rig.ui.GetReal(Ctl::CalibSlope), 2.5);
  EXPECT_EQ(rig.ui.GetReal(Ctl::CalibSpan), 60000);
}

// The table at start is zeros, not a calibration: the sensor's own table is not erased for it.
TEST(XFlashWrite, ATableWriteBeforeAnyCalibrationFileSendsNothing) {
  for (const auto& identity : {Sensor318(), Sensor317()}) {
    CalibRig rig(identity);
    ASSERT_TRUE(rig.Connect(FrameLog::Clear));
    rig.ServiceMode();
    const auto flash = rig.sensor.Flash();
    // Both boxes are ticked, so this also shows that the missing table holds back the information
    // block: the refusal comes before the first frame.
    rig.Tick(true, true);
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_TRUE(rig.sensor.FrameLog().empty());
    EXPECT_EQ(rig.sensor.Flash(), flash);
    EXPECT_EQ(rig.ui.StatusLine(), "No valid calib.-file selected!");

    rig.Load("no calibration");  // a rejected file does not count either
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_TRUE(rig.sensor.FrameLog().empty());
  }
}

TEST(XFlashRead, ShowsTheBlockUnlessItsWord0MarksItInvalid) {
  // 65000 is the highest word 0 still accepted, 65001 the first refused, and 65535 is what an
  // erased page holds.
  for (const std::uint16_t word0 : {65000, 65001, 65535}) {
    SCOPED_TRACE(word0);
    CalibRig rig(Sensor318());
    ASSERT_TRUE(rig.Connect(FrameLog::Clear));
    rig.ServiceMode();
    // A reference into the simulated flash, changed after connecting. The program therefore still
    // holds the older block until the read button fetches this one.
    auto& page1 = rig.sensor.Flash()[1];
    page1[0] = word0;
    page1[3] = 1024;
    sim::SplitPair(12345, page1[10], page1[11]);
    sim::SplitPair(-678, page1[12], page1[13]);
    // Markers in the fields: a valid block has to overwrite them, and a refused one must leave
    // them and the stored range alone.
    rig.ui.SetInt(Ctl::CalibInfo0, 1);
    rig.ui.SetReal(Ctl::CalibSpan, 2);
    const auto rangeBefore =
        std::pair(rig.app.Calib.CalibRangeStartUm, rig.app.Calib.CalibRangeSpanUm);
    rig.ui.Click(Ctl::CalibRead);

    EXPECT_EQ(rig.ReceivedCodes(), std::vector<int>{kInfoRead});
    if (word0 <= 65000) {
      EXPECT_EQ(rig.ui.StatusLine(), "XF-read PAGE1 ... OK!");
      EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 65000);
      EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo3), 1024);
      EXPECT_EQ(rig.ui.GetReal(Ctl::CalibSpan), 12345);
      EXPECT_EQ(rig.ui.GetReal(Ctl::CalibStart), -678);
      // The read also updates the range the program keeps apart from the fields, so both have to
      // agree with the flash.
      EXPECT_EQ(rig.app.Calib.CalibRangeSpanUm, 12345);
      EXPECT_EQ(rig.app.Calib.CalibRangeStartUm, -678);
    } else {
      EXPECT_EQ(rig.ui.StatusLine(), "Error-read-calib-info");
      EXPECT_EQ(rig.ui.GetInt(Ctl::CalibInfo0), 1);
      EXPECT_EQ(rig.ui.GetReal(Ctl::CalibSpan), 2);
      EXPECT_EQ(std::pair(rig.app.Calib.CalibRangeStartUm, rig.app.Calib.CalibRangeSpanUm),
                rangeBefore);
    }
  }
}

TEST(XFlash, SubVersion300OnlyResetsTheGraph) {
  CalibRig rig(SensorOf(300));
  ASSERT_TRUE(rig.Connect(FrameLog::Clear));
  ASSERT_EQ(rig.app.Sensor.HardwareSubVersion, 300);
  rig.ServiceMode();
  rig.Tick(true, false);
  auto& graph = rig.ui.GraphOf(Graph::LineGraph);
  for (const Ctl button : {Ctl::CalibWrite, Ctl::CalibRead}) {
    graph.xMin = graph.xMax = 0;
    const int deletes = graph.deletes;
    rig.ui.Click(button);
    EXPECT_EQ(graph.deletes, deletes + 1);
    EXPECT_EQ(graph.xMin, 1);
    EXPECT_EQ(graph.xMax, rig.app.Profile.pixelCount);
  }
  EXPECT_TRUE(rig.sensor.FrameLog().empty());
}

// The port going away mid-transfer stops the sequence with at most the one wait that was running,
// and what was written stays written.
TEST(XFlash, APortLostMidTransferStopsAtOnce) {
  struct Case {
    const char* name;
    sim::Identity identity;
    int reply;  // the reply the line dies at
    std::size_t tableWordsWritten;
  };
  // Once the table's pages are being erased, the sensor is left without a whole table: the status
  // line says so, the connection dialog which port went away.
  for (const Case& c : {Case{"newer form, block 50", Sensor318(), 1 + 1 + 8 + 50, 49 * 8},
                        Case{"newer form, erase of page 4", Sensor318(), 1 + 1 + 3, 0},
                        Case{"older form, block 50", Sensor317(), 8 + 50, 49 * 8},
                        Case{"newer form, the information block", Sensor318(), 1, 0},
                        Case{"newer form, its read-back", Sensor318(), 2, 0}}) {
    SCOPED_TRACE(c.name);
    CalibRig rig(c.identity);
    ReadyToWrite(rig);
    const auto table = rig.sensor.Flash();
    rig.sensor.AddFault(FaultAt(c.reply, sim::FaultKind::Vanish));
    rig.ui.Click(Ctl::CalibWrite);
    EXPECT_EQ(rig.sensor.FrameLog().size(), static_cast<std::size_t>(c.reply));
    EXPECT_LE(rig.pump.Timer() - rig.sensor.FrameLog().back().time, 1.6);
    const bool erasing = rig.sensor.FrameLog().back().Code() == kErase ||
                         rig.sensor.FrameLog().back().Code() == kBlock ||
                         rig.sensor.FrameLog().back().Code() == kBlockByPage;
    EXPECT_EQ(rig.ui.StatusLine(), erasing ? kTableLineLost : kPortLost);
    EXPECT_EQ(rig.ui.GetText(Ctl::ConnectStatus), kPortLost);
    if (erasing) {
      ExpectTableInFlash(rig, 0, c.tableWordsWritten);
    } else {
      EXPECT_EQ(rig.sensor.Flash()[2], table[2]) << "the table was not touched";
    }

    // A further press finds the port gone at once, and sends nothing to claim more of the table.
    const double before = rig.pump.Timer();
    for (const Ctl button : {Ctl::CalibWrite, Ctl::CalibRead}) {
      rig.ui.Click(button);
      EXPECT_EQ(rig.ui.StatusLine(), kPortLost);
    }
    EXPECT_LT(rig.pump.Timer() - before, 0.01);
  }
}

TEST(XFlash, WithoutAnOpenPortNothingWaits) {
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  // Closed after the rig is ready, because connecting and loading the table for the right form
  // need the open port.
  rig.ports.Close(1);
  const double start = rig.pump.Timer();
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_EQ(rig.ui.StatusLine(), "Port is not open");
  rig.ui.Click(Ctl::CalibRead);
  EXPECT_EQ(rig.ui.StatusLine(), "Port is not open");
  // Covers both presses together, so neither may run into a reply timeout before it reports the
  // closed port.
  EXPECT_LT(rig.pump.Timer() - start, 0.01);
  EXPECT_TRUE(rig.sensor.FrameLog().empty());
}

// The waits let the operator's clicks in; a second transfer, or a new file, would mix into the
// running one.
TEST(XFlash, PressesDuringATransferAreIgnored) {
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  const auto table = rig.app.Calib.CalibrationWords;
  const std::size_t popups = rig.ui.Popups().size();
  for (double t : {0.05, 2.0, 6.0}) {
    rig.pump.At(rig.pump.Timer() + t, [&] {
      rig.ui.Click(Ctl::CalibWrite);
      rig.ui.Click(Ctl::CalibRead);
      rig.ui.AnswerNextFileSelect(rig.app.Files.ProgramDir / "XF-LINEAR.DAT");
      rig.ui.Click(Ctl::CalibFileButton);
    });
  }
  rig.ui.Click(Ctl::CalibWrite);
  std::vector<int> expected = {kInfoWrite, kInfoRead};
  expected.insert(expected.end(), 8, kErase);
  expected.insert(expected.end(), 256, kBlock);
  EXPECT_EQ(rig.ReceivedCodes(), expected);
  EXPECT_EQ(rig.ui.Popups().size(), popups);
  EXPECT_EQ(rig.app.Calib.CalibrationWords, table);
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write successful!");

  rig.ui.Click(Ctl::CalibRead);  // once it has ended, the buttons work again
  EXPECT_EQ(rig.ReceivedCodes().back(), kInfoRead);
}

// The buttons that would start an exchange of their own are dimmed while a transfer runs (a Get
// would read the transfer's acknowledgements as parameters), and afterwards are as they were.
TEST(XFlash, ButtonsThatWouldTakeTheLineAreDimmedWhileATransferRuns) {
  CalibRig rig(Sensor318());
  ReadyToWrite(rig);
  // The transfer has to restore the earlier state of each button. Enabling them all at the end
  // would wrongly wake this one.
  rig.ui.SetDimmed(Ctl::MainReset, true);  // dimmed before: stays dimmed
  const Ctl buttons[] = {Ctl::MainRun, Ctl::MainVideo,  Ctl::MainSend,
                         Ctl::MainGet, Ctl::Para2Teach, Ctl::RecStart};
  // Starts as false, so the test also fails if the callback never runs during the transfer.
  bool allDimmed = false;
  rig.pump.At(rig.pump.Timer() + 1.0, [&] {
    allDimmed = true;
    for (Ctl c : buttons) allDimmed = allDimmed && rig.ui.IsDimmed(c);
    rig.ui.Click(Ctl::MainGet);  // a dimmed button takes no click
  });
  rig.ui.Click(Ctl::CalibWrite);
  EXPECT_TRUE(allDimmed);
  EXPECT_EQ(rig.ui.StatusLine(), "XF-write successful!");
  for (Ctl c : buttons) EXPECT_FALSE(rig.ui.IsDimmed(c)) << gui::InfoOf(c).name;
  EXPECT_TRUE(rig.ui.IsDimmed(Ctl::MainReset));
}

TEST(XFlash, StatusTextsOfEraseAndBlockNameThePageAndTheAddressInHex) {
  EXPECT_EQ(EraseOkText(0x1200), "XF-erase OK: PAGE2 ... 0x1200");
  EXPECT_EQ(EraseOkText(0x1900), "XF-erase OK: PAGE9 ... 0x1900");
  // The argument is the first address of a block and the text names its last, seven further on:
  // 0x12F8 becomes 0x12FF, still on page 2. An erase text shows the address it was given.
  EXPECT_EQ(BlockOkText(0x1200), "XF-write OK: PAGE2 ... 0x1207");
  EXPECT_EQ(BlockOkText(0x12F8), "XF-write OK: PAGE2 ... 0x12FF");
  EXPECT_EQ(BlockOkText(0x19F8), "XF-write OK: PAGE9 ... 0x19FF");
}

}  // namespace
}  // namespace kvor::calib::test
