#include "calib/xflash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "app/wait.h"
#include "calib/calib_file.h"
#include "calib/calib_info.h"
#include "calib/calib_panel.h"
#include "com232/exchange.h"
#include "com232/port_setup.h"
#include "wire/frame.h"
#include "wire/words.h"

namespace kvor::calib {

namespace {

using gui::Ctl;
using gui::Graph;

constexpr double kErasePause = 0.1;
constexpr double kBlockPause = 0.01;
// While the newer form writes, the measurement graph spans the X-FLASH addresses.
constexpr double kProgressMin = 0x1000;
constexpr double kProgressMax = 0x1A00;
// The older form's reply names the block written: its offset (word 0) and page (word 1).
constexpr int kReplyOffsetWord = 0;
constexpr int kReplyPageWord = 1;
constexpr int kLastOffset = kPageWords - kBlockWords;

constexpr std::string_view kTimeout = com232::kTimeoutText;
constexpr std::string_view kNoFile = "No valid calib.-file selected!";
constexpr std::string_view kIncomplete = "X-FLASH write incomplete - please write again!";
// Once the table pages are erased, only a whole table written again gives the sensor one.
constexpr std::string_view kTableIncomplete = "X-FLASH table incomplete - please write it again!";
constexpr std::string_view kInfoWriting = "XF-write PAGE1 ...";
constexpr std::string_view kInfoReading = "XF-read PAGE1 ...";

std::string Hex(unsigned value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%X", value & 0xFFFFu);
  return text.data();
}

int PageOf(std::uint16_t address) {
  return (address - 0x1000) / kPageWords;
}

// The line is gone: which port, and what to do.
app::Result ReportLineGone(app::App& app) {
  if (com232::PortLost(app)) {
    com232::ShowPortLost(app);
    return app::Result::LineGone(com232::kPortIoError, app.StatusText);
  }
  app::SetStatusText(app, com232::OpenErrorText(com232::kPortNotOpen));
  app::ShowLinkStatus(app);
  return app::Result::LineGone(com232::kPortNotOpen, app.StatusText);
}

// One request and its reply: Answered when the reply carries the request's code, Refused (its
// text still to be given) when it carries another, TimedOut, or LineGone (reported).
struct StepOutcome {
  app::Result result;
  wire::Reply reply;
};

StepOutcome Step(app::App& app, const com232::Request& request) {
  com232::Exchanged x = com232::Exchange(app, request, app::Awaited::GenericReply());
  if (x.answered()) {
    if (x.reply.code == request.code) return {app::Result::Answered(), x.reply};
    return {app::Result::Refused({}), x.reply};
  }
  if (x.result.kind == app::Result::Kind::TimedOut) return {x.result, {}};
  return {ReportLineGone(app), {}};
}

// Shows `text` on the status line and makes it the result's reason.
app::Result Say(app::App& app, app::Result result, std::string text) {
  app::ShowOnStatusLine(app, text);
  result.reason = std::move(text);
  return result;
}

// A time-out or a reply under another code, in the step's own words: "Timeout-RS-232...", or
// "<step> not acknowledged (code 0x18)!". Any other outcome passes as it is.
app::Result SayFailure(app::App& app, const StepOutcome& step, std::string_view name) {
  switch (step.result.kind) {
    case app::Result::Kind::TimedOut:
      return Say(app, step.result, std::string(kTimeout));
    case app::Result::Kind::Refused:
      return Say(app, step.result,
                 std::string(name) + " not acknowledged (code 0x" + Hex(step.reply.code) + ")!");
    default:
      return step.result;
  }
}

// The information block, read into `block`.
app::Result ReadInfoBlock(app::App& app, InfoBlock& block) {
  const StepOutcome step =
      Step(app, {.code = wire::cmd::kReadCalibInfo, .argument = kInfoBlockAddress});
  if (step.result.kind == app::Result::Kind::TimedOut) {
    return Say(app, step.result, std::string(kTimeout));
  }
  if (step.result.kind == app::Result::Kind::Refused) {
    return Say(app, step.result,
               std::string(kInfoReading) + " wrong reply (code 0x" + Hex(step.reply.code) + ")!");
  }
  if (step.result.ok()) std::copy_n(step.reply.words.begin(), block.size(), block.begin());
  return step.result;
}

// "XF-write PAGE1 ... read back: word 3 is 63487, not 2048 (+1 more)", within the status line's
// 72 characters.
std::string DifferenceText(const std::vector<InfoDifference>& differences) {
  const InfoDifference& first = differences.front();
  std::string text = std::string(kInfoWriting) + " read back: word " + std::to_string(first.word) +
                     " is " + std::to_string(first.read) + ", not " + std::to_string(first.written);
  if (differences.size() > 1) text += " (+" + std::to_string(differences.size() - 1) + " more)";
  return text;
}

// The 15 data words of a table block: `lead` (the count or the page), then 8 table words.
wire::FrameWords BlockWords(const app::App& app, std::uint16_t lead, std::size_t firstWord) {
  wire::FrameWords words{};
  words[0] = lead;
  for (int i = 0; i < kBlockWords; ++i) words[1 + i] = app.Calib.CalibrationWords[firstWord + i];
  return words;
}

// The measurement graph's own range: its pixels.
void NormalGraph(app::App& app) {
  app.ui.SetXRange(Graph::LineGraph, 1, app.Profile.pixelCount);
  app.ui.DeletePlots(Graph::LineGraph);
}

void ProgressBar(app::App& app, double upTo, gui::Rgb colour) {
  app.ui.PlotRectangle(Graph::LineGraph, 1, 0, upTo, 1, colour, colour);
}

bool Gone(const app::Result& result) {
  return result.kind == app::Result::Kind::LineGone;
}

// The steps of one write: each step's result noted (the first failure and a line gone are what
// the end reports), each acknowledged one counted.
struct WriteRun {
  const XFlashWritePlan& plan;
  XFlashWriteResult& r;

  void Note(const app::Result& result) const {
    if (result.ok()) {
      if (plan.stepDone) plan.stepDone();
      return;
    }
    if (r.failure.ok()) r.failure = result;
    if (Gone(result)) r.line = result.portCode;
  }
};

// Erases the eight table pages, a pause after each whatever its outcome. False when the line is
// gone; `whole` is cleared by an erase that was not acknowledged.
bool EraseTablePages(app::App& app, const WriteRun& run, bool& whole) {
  for (int page = kFirstTablePage; page <= kLastTablePage; ++page) {
    const app::Result result = EraseXFlashPage(app, PageAddress(page));
    run.Note(result);
    if (Gone(result)) return false;
    if (!result.ok()) whole = false;
    app.pump.Delay(kErasePause);
  }
  return true;
}

// The newer form: 256 blocks one after the other; the first that fails ends the write.
bool WriteTableByAddress(app::App& app, const WriteRun& run) {
  for (int address = kTableAddress; address < kTableEnd; address += kBlockWords) {
    const app::Result result = WriteCalibBlock(app, static_cast<std::uint16_t>(address));
    run.Note(result);
    if (!result.ok()) return false;
    app.pump.Delay(kBlockPause);
  }
  return true;
}

// The older form: page by page; a block that times out ends its page and the next page goes on.
// False when the line is gone; `whole` is cleared by a block that was not acknowledged.
bool WriteTableByPage(app::App& app, const WriteRun& run, bool& whole) {
  for (int page = kFirstTablePage; page <= kLastTablePage; ++page) {
    for (int offset = 0; offset <= kLastOffset; offset += kBlockWords) {
      const app::Result result = WriteCalibBlockByPage(app, page, offset);
      run.Note(result);
      if (Gone(result)) return false;
      if (!result.ok()) whole = false;
      if (result.kind == app::Result::Kind::TimedOut) break;
    }
  }
  return true;
}

}  // namespace

bool HasInfoBlock(const wire::SensorProfile& sensor) {
  return sensor.calib != wire::CalibForm::None;
}

std::string EraseOkText(std::uint16_t pageAddress) {
  return "XF-erase OK: PAGE" + std::to_string(PageOf(pageAddress)) + " ... 0x" + Hex(pageAddress);
}

std::string BlockOkText(std::uint16_t blockAddress) {
  return "XF-write OK: PAGE" + std::to_string(PageOf(blockAddress)) + " ... 0x" +
         Hex(blockAddress + kBlockWords - 1);
}

app::Result WriteCalibInfo(app::App& app, std::vector<InfoDifference>& differences) {
  differences.clear();
  app::ShowOnStatusLine(app, kInfoWriting);
  const InfoBlock& written = app.Calib.CalibInfo;
  wire::FrameWords words{};
  std::copy(written.begin(), written.end(), words.begin());
  const StepOutcome step = Step(app, {.code = wire::cmd::kWriteCalibInfo,
                                      .argument = kInfoBlockAddress,
                                      .payload = com232::Payload::Words,
                                      .flush = com232::Flush::None,
                                      .words = &words});
  if (!step.result.ok()) return SayFailure(app, step, kInfoWriting);

  // Unlike the table, the block can be read back: what the sensor keeps is what counts.
  app::ShowOnStatusLine(app, kInfoReading);
  InfoBlock stored{};
  app::Result read = ReadInfoBlock(app, stored);
  if (!read.ok()) return read;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != written[i]) differences.push_back({i, written[i], stored[i]});
  }
  if (!differences.empty()) {
    return Say(app, app::Result::Refused({}), DifferenceText(differences));
  }
  app::ShowOnStatusLine(app, "XF-write PAGE1 ... OK!");
  return app::Result::Answered();
}

app::Result ReadCalibInfo(app::App& app) {
  app::ShowOnStatusLine(app, kInfoReading);
  InfoBlock block{};
  app::Result read = ReadInfoBlock(app, block);
  if (!read.ok()) return read;
  app::ShowOnStatusLine(app, "XF-read PAGE1 ... OK!");
  app.Calib.CalibInfo = block;
  if (app.Calib.CalibInfo[0] > kInvalidInfoWord0) {
    return Say(app, app::Result::Refused({}), "Error-read-calib-info");
  }
  return app::Result::Answered();
}

app::Result EraseXFlashPage(app::App& app, std::uint16_t pageAddress) {
  const StepOutcome step = Step(
      app,
      {.code = wire::cmd::kErasePage, .argument = pageAddress, .payload = com232::Payload::Zero});
  if (step.result.ok()) {
    app::ShowOnStatusLine(app, EraseOkText(pageAddress));
    return step.result;
  }
  return SayFailure(
      app, step,
      "XF-erase PAGE" + std::to_string(PageOf(pageAddress)) + " ... 0x" + Hex(pageAddress));
}

app::Result WriteCalibBlock(app::App& app, std::uint16_t address) {
  const wire::FrameWords words = BlockWords(app, kBlockWords, address - kTableAddress);
  const StepOutcome step = Step(app, {.code = wire::cmd::kWriteCalibBlock,
                                      .argument = address,
                                      .payload = com232::Payload::Words,
                                      .words = &words});
  if (!step.result.ok()) {
    return SayFailure(app, step,
                      "XF-write PAGE" + std::to_string(PageOf(address)) + " ... 0x" +
                          Hex(address + kBlockWords - 1));
  }
  app::ShowOnStatusLine(app, BlockOkText(address));
  app.ui.SetXRange(Graph::LineGraph, kProgressMin, kProgressMax);
  ProgressBar(app, address, gui::kGreen);
  if (address + kBlockWords - 1 == kTableEnd) {
    app::ShowOnStatusLine(app, "XF-write successful!");
    NormalGraph(app);
  }
  return step.result;
}

app::Result WriteCalibBlockByPage(app::App& app, int page, int offset) {
  const int index = (page - kFirstTablePage) * kPageWords + offset;
  const wire::FrameWords words =
      BlockWords(app, static_cast<std::uint16_t>(page), static_cast<std::size_t>(index));
  const StepOutcome step = Step(app, {.code = wire::cmd::kWriteCalibOld,
                                      .argument = static_cast<std::uint16_t>(offset),
                                      .payload = com232::Payload::Words,
                                      .words = &words});
  const std::string name =
      "X-FLASH-write PAGE" + std::to_string(page) + " ... offset " + std::to_string(offset);
  if (step.result.kind == app::Result::Kind::TimedOut ||
      step.result.kind == app::Result::Kind::Refused) {
    app::Result result = step.result;
    result.reason = result.kind == app::Result::Kind::TimedOut
                        ? std::string(kTimeout)
                        : name + " not acknowledged (code 0x" + Hex(step.reply.code) + ")!";
    app::SetStatusText(app, result.reason);
    app::ShowStatus(app);
    return result;
  }
  if (!step.result.ok()) return step.result;

  app.ui.SetInt(Ctl::MainAnalog1, index);
  const int repliedOffset = step.reply.words[kReplyOffsetWord];
  const int repliedPage = step.reply.words[kReplyPageWord];
  // A reply naming a page outside the table leaves the text as it was.
  if (repliedPage >= kFirstTablePage && repliedPage <= kLastTablePage) {
    app::SetStatusText(app, "X-FLASH-write OK: PAGE" + std::to_string(repliedPage) + " ...");
  }
  if (repliedPage == kLastTablePage && repliedOffset == kLastOffset) {
    app.ui.SetXRange(Graph::LineGraph, 1, app.Profile.pixelCount);
    ProgressBar(app, app.Profile.pixelCount, gui::kLightGrey160);
    app::SetStatusText(app, "X-FLASH Data successfully written!");
  } else {
    // The bar runs over the table's 2048 words, not over the sensor's pixels: on a sensor with
    // fewer pixels it would stand full half-way through.
    app.ui.SetXRange(Graph::LineGraph, 1, kTableWords);
    ProgressBar(app, index, gui::kGreen);
  }
  app::ShowStatus(app);
  if (repliedPage == page && repliedOffset == offset) return app::Result::Answered();
  return app::Result::Refused(name + " answered for another block");
}

int XFlashWriteSteps(const app::App& app, const XFlashWritePlan& plan) {
  constexpr int kPages = kLastTablePage - kFirstTablePage + 1;
  constexpr int kBlocks = kPages * kPageWords / kBlockWords;
  return (plan.table ? kPages + kBlocks : 0) + (plan.info && HasInfoBlock(app.Profile) ? 1 : 0);
}

XFlashWriteResult WriteXFlash(app::App& app, const XFlashWritePlan& plan) {
  XFlashWriteResult r;
  const WriteRun run{plan, r};
  NormalGraph(app);
  // Without a calibration file the table is only the zeros of the start: erasing the sensor's
  // own table for them would lose its calibration.
  if (plan.table && !app.Calib.CalibrationLoaded) {
    app::SetStatusText(app, kNoFile);
    app::ShowStatus(app);
    r.failure = app::Result::Refused(std::string(kNoFile));
    return r;
  }

  const bool byAddress = app.Profile.calib == wire::CalibForm::RangeBlock;
  if (plan.info && HasInfoBlock(app.Profile)) {
    app.Calib.CalibInfo = plan.block;
    run.Note(WriteCalibInfo(app, r.differences));
    if (r.line != 0) return r;
  }
  if (plan.table && (com232::PortLost(app) || !app.ports.IsOpen(app.Link.ComPort))) {
    // Nothing of the table goes out on a line already gone: the sensor's table is as it was.
    run.Note(ReportLineGone(app));
    return r;
  }
  if (plan.table) {
    // From the first erase on, the sensor has a whole table again only once every erase and
    // every block has been acknowledged.
    bool whole = true;
    const bool ran =
        EraseTablePages(app, run, whole) &&
        (byAddress ? WriteTableByAddress(app, run) : WriteTableByPage(app, run, whole));
    r.tableIncomplete = !ran || !whole;
  }
  r.complete = r.failure.ok();
  if (r.complete || !plan.table) return r;
  if (r.line != 0) {
    // The connection dialog's field keeps the port's own text; the status line says what the
    // operator has to do about the sensor too (and so does a reconnect).
    app.Link.LostDuring = app::Interrupted::XFlashWrite;
    app::ShowOnStatusLine(app, std::string(com232::PortLostWords(app)) +
                                   " - X-FLASH table incomplete: connect, write it again!");
  } else {
    app::SetStatusText(app, r.tableIncomplete ? kTableIncomplete : kIncomplete);
    app::ShowStatus(app);
  }
  return r;
}

app::Result ReadXFlash(app::App& app) {
  NormalGraph(app);
  if (!HasInfoBlock(app.Profile)) return app::Result::Answered();
  app::Result read = ReadCalibInfo(app);
  if (!read.ok()) return read;
  ShowInfoFields(app);
  if (app.Profile.calib == wire::CalibForm::SlopeBlock) {
    app.ui.SetReal(Ctl::CalibSlope, Slope(app.Calib.CalibInfo));
  }
  app.Calib.CalibRangeStartUm = StartUm(app.Calib.CalibInfo);
  app.Calib.CalibRangeSpanUm = SpanUm(app.Calib.CalibInfo);
  return read;
}

}  // namespace kvor::calib
