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
int ReportLineGone(app::App& app) {
  if (com232::PortLost(app)) {
    com232::ShowPortLost(app);
    return com232::kPortIoError;
  }
  app::SetStatusText(app, com232::OpenErrorText(com232::kPortNotOpen));
  app::ShowLinkStatus(app);
  return com232::kPortNotOpen;
}

// One request and its reply: 1 when the reply carries the request's code, -1 when it carries
// another, 0 on a time-out, a negative port code (reported) when the line is gone.
int Step(app::App& app, const com232::Request& request) {
  switch (com232::Exchange(app, request, app::Awaited::GenericReply())) {
    case com232::Outcome::Answered:
      return wire::ReplyCodeOf(app.Line.RxBuffer) == request.code ? 1 : -1;
    case com232::Outcome::TimedOut:
      return 0;
    case com232::Outcome::LineGone:
      break;
  }
  return ReportLineGone(app);
}

// The reply just taken came under another code than the step's request: "<step> not
// acknowledged (code 0x18)!".
std::string NotAcknowledgedText(const app::App& app, std::string_view step) {
  return std::string(step) + " not acknowledged (code 0x" +
         Hex(wire::ReplyCodeOf(app.Line.RxBuffer)) + ")!";
}

// The information block, read into `block`: 1 when the reply is the block, -1 when it came under
// another code, 0 on a time-out, a port code when the line is gone.
int ReadInfoBlock(app::App& app, InfoBlock& block) {
  const int result = Step(app, {.code = wire::cmd::kReadCalibInfo, .argument = kInfoBlockAddress});
  if (result == 0) app::ShowOnStatusLine(app, kTimeout);
  if (result == -1) {
    app::ShowOnStatusLine(app, std::string(kInfoReading) + " wrong reply (code 0x" +
                                   Hex(wire::ReplyCodeOf(app.Line.RxBuffer)) + ")!");
  }
  if (result != 1) return result;
  std::copy_n(app.Line.FrameData.begin(), block.size(), block.begin());
  return 1;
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

// The information block as the panel's fields give it: words 0 to 3, the span and the start, and
// for the KX line's older sensors the slope (x 1024, truncated to unsigned 32-bit).
void TakeInfoFields(app::App& app, bool withSlope) {
  const gui::Ui& ui = app.ui;
  InfoBlock& info = app.Calib.CalibInfo;
  constexpr std::array kWordFields = {Ctl::CalibInfo0, Ctl::CalibInfo1, Ctl::CalibInfo2,
                                      Ctl::CalibInfo3};
  for (std::size_t i = 0; i < kWordFields.size(); ++i) {
    info[i] = static_cast<std::uint16_t>(std::clamp(ui.GetInt(kWordFields[i]), 0, 0xFFFF));
  }
  const auto put = [&info](std::size_t low, std::int32_t value) {
    info[low] = wire::LowWord(value);
    info[low + 1] = wire::HighWord(value);
  };
  put(kSpanWord, wire::TruncatedInt32(ui.GetReal(Ctl::CalibSpan)));
  put(kStartWord, wire::TruncatedInt32(ui.GetReal(Ctl::CalibStart)));
  if (withSlope) {
    const std::uint32_t slope = wire::TruncatedUint32(ui.GetReal(Ctl::CalibSlope) * 1024.0);
    put(kSlopeWord, static_cast<std::int32_t>(slope));
  }
}

// A step's result: the first failure's text (the status line's, unless given) and a line gone
// are what the end of the write reports.
void Note(const app::App& app, XFlashWriteResult& r, int result, std::string_view text = {}) {
  if (result == 1) return;
  if (r.failure.empty()) {
    r.failure = text.empty() ? app.ui.GetText(Ctl::MainStatusLine) : std::string(text);
  }
  if (LineGone(result)) r.line = result;
}

// Erases the eight table pages, a pause after each whatever its outcome. False when the line is
// gone; `whole` is cleared by an erase that was not acknowledged.
bool EraseTablePages(app::App& app, XFlashWriteResult& r, bool& whole) {
  for (int page = kFirstTablePage; page <= kLastTablePage; ++page) {
    const int result = EraseXFlashPage(app, PageAddress(page));
    Note(app, r, result);
    if (LineGone(result)) return false;
    if (result != 1) whole = false;
    app.pump.Delay(kErasePause);
  }
  return true;
}

// The newer form: 256 blocks one after the other; the first that fails ends the write.
bool WriteTableByAddress(app::App& app, XFlashWriteResult& r) {
  for (int address = kTableAddress; address < kTableEnd; address += kBlockWords) {
    const int result = WriteCalibBlock(app, static_cast<std::uint16_t>(address));
    Note(app, r, result);
    if (result != 1) return false;
    app.pump.Delay(kBlockPause);
  }
  return true;
}

// The older form: page by page; a block that times out ends its page and the next page goes on.
// False when the line is gone; `whole` is cleared by a block that was not acknowledged.
bool WriteTableByPage(app::App& app, XFlashWriteResult& r, bool& whole) {
  for (int page = kFirstTablePage; page <= kLastTablePage; ++page) {
    for (int offset = 0; offset <= kLastOffset; offset += kBlockWords) {
      const int result = WriteCalibBlockByPage(app, page, offset);
      const bool otherBlock =
          result == -1 && wire::ReplyCodeOf(app.Line.RxBuffer) == wire::cmd::kWriteCalibOld;
      Note(app, r, result,
           otherBlock ? "X-FLASH-write PAGE" + std::to_string(page) + " ... offset " +
                            std::to_string(offset) + " answered for another block"
                      : std::string());
      if (LineGone(result)) return false;
      if (result != 1) whole = false;
      if (result == 0) break;
    }
  }
  return true;
}

}  // namespace

bool HasInfoBlock(const wire::SensorProfile& sensor) {
  return sensor.calib != wire::CalibForm::None;
}

bool LineGone(int result) {
  return result == com232::kPortIoError || result == com232::kPortNotOpen;
}

std::string EraseOkText(std::uint16_t pageAddress) {
  return "XF-erase OK: PAGE" + std::to_string(PageOf(pageAddress)) + " ... 0x" + Hex(pageAddress);
}

std::string BlockOkText(std::uint16_t blockAddress) {
  return "XF-write OK: PAGE" + std::to_string(PageOf(blockAddress)) + " ... 0x" +
         Hex(blockAddress + kBlockWords - 1);
}

int WriteCalibInfo(app::App& app, std::vector<InfoDifference>& differences) {
  differences.clear();
  app::ShowOnStatusLine(app, kInfoWriting);
  const InfoBlock& written = app.Calib.CalibInfo;
  wire::FrameWords words{};
  std::copy(written.begin(), written.end(), words.begin());
  int result = Step(app, {.code = wire::cmd::kWriteCalibInfo,
                          .argument = kInfoBlockAddress,
                          .payload = com232::Payload::Words,
                          .flush = com232::Flush::None,
                          .words = &words});
  if (result == 0) app::ShowOnStatusLine(app, kTimeout);
  if (result == -1) app::ShowOnStatusLine(app, NotAcknowledgedText(app, kInfoWriting));
  if (result != 1) return result;

  // Unlike the table, the block can be read back: what the sensor keeps is what counts.
  app::ShowOnStatusLine(app, kInfoReading);
  InfoBlock stored{};
  result = ReadInfoBlock(app, stored);
  if (result != 1) return result;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != written[i]) differences.push_back({i, written[i], stored[i]});
  }
  if (!differences.empty()) {
    app::ShowOnStatusLine(app, DifferenceText(differences));
    return -1;
  }
  app::ShowOnStatusLine(app, "XF-write PAGE1 ... OK!");
  return 1;
}

int ReadCalibInfo(app::App& app) {
  app::ShowOnStatusLine(app, kInfoReading);
  InfoBlock block{};
  const int result = ReadInfoBlock(app, block);
  if (result != 1) return result;
  app::ShowOnStatusLine(app, "XF-read PAGE1 ... OK!");
  app.Calib.CalibInfo = block;
  if (app.Calib.CalibInfo[0] > kInvalidInfoWord0) {
    app::ShowOnStatusLine(app, "Error-read-calib-info");
    return -1;
  }
  return 1;
}

int EraseXFlashPage(app::App& app, std::uint16_t pageAddress) {
  const int result = Step(
      app,
      {.code = wire::cmd::kErasePage, .argument = pageAddress, .payload = com232::Payload::Zero});
  if (result == 1) app::ShowOnStatusLine(app, EraseOkText(pageAddress));
  if (result == 0) app::ShowOnStatusLine(app, kTimeout);
  if (result == -1) {
    app::ShowOnStatusLine(
        app, NotAcknowledgedText(app, "XF-erase PAGE" + std::to_string(PageOf(pageAddress)) +
                                          " ... 0x" + Hex(pageAddress)));
  }
  return result;
}

int WriteCalibBlock(app::App& app, std::uint16_t address) {
  const wire::FrameWords words = BlockWords(app, kBlockWords, address - kTableAddress);
  const int result = Step(app, {.code = wire::cmd::kWriteCalibBlock,
                                .argument = address,
                                .payload = com232::Payload::Words,
                                .words = &words});
  if (result == 0) app::ShowOnStatusLine(app, kTimeout);
  if (result == -1) {
    app::ShowOnStatusLine(
        app, NotAcknowledgedText(app, "XF-write PAGE" + std::to_string(PageOf(address)) +
                                          " ... 0x" + Hex(address + kBlockWords - 1)));
  }
  if (result != 1) return result;
  app::ShowOnStatusLine(app, BlockOkText(address));
  app.ui.SetXRange(Graph::LineGraph, kProgressMin, kProgressMax);
  ProgressBar(app, address, gui::kGreen);
  if (address + kBlockWords - 1 == kTableEnd) {
    app::ShowOnStatusLine(app, "XF-write successful!");
    NormalGraph(app);
  }
  return 1;
}

int WriteCalibBlockByPage(app::App& app, int page, int offset) {
  const int index = (page - kFirstTablePage) * kPageWords + offset;
  const wire::FrameWords words =
      BlockWords(app, static_cast<std::uint16_t>(page), static_cast<std::size_t>(index));
  const int result = Step(app, {.code = wire::cmd::kWriteCalibOld,
                                .argument = static_cast<std::uint16_t>(offset),
                                .payload = com232::Payload::Words,
                                .words = &words});
  if (result == 0 || result == -1) {
    app::SetStatusText(
        app, result == 0 ? std::string(kTimeout)
                         : NotAcknowledgedText(app, "X-FLASH-write PAGE" + std::to_string(page) +
                                                        " ... offset " + std::to_string(offset)));
    app::ShowStatus(app);
  }
  if (result != 1) return result;

  app.ui.SetInt(Ctl::MainAnalog1, index);
  const int repliedOffset = app.Line.FrameData[kReplyOffsetWord];
  const int repliedPage = app.Line.FrameData[kReplyPageWord];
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
  return repliedPage == page && repliedOffset == offset ? 1 : -1;
}

XFlashWriteResult WriteXFlash(app::App& app) {
  XFlashWriteResult r;
  const bool info = app.ui.GetInt(Ctl::CalibWriteInfo) != 0;
  const bool table = app.ui.GetInt(Ctl::CalibWriteTable) != 0;
  NormalGraph(app);
  // Without a calibration file the table is only the zeros of the start: erasing the sensor's
  // own table for them would lose its calibration.
  if (table && !app.Calib.CalibrationLoaded) {
    app::SetStatusText(app, kNoFile);
    app::ShowStatus(app);
    r.failure = kNoFile;
    return r;
  }

  const bool newer = app.Profile.calib == wire::CalibForm::RangeBlock;
  if (info && HasInfoBlock(app.Profile)) {
    TakeInfoFields(app, !newer);
    Note(app, r, WriteCalibInfo(app, r.differences));
    if (r.line != 0) return r;
  }
  if (table && (com232::PortLost(app) || !app.ports.IsOpen(app.Link.ComPort))) {
    // Nothing of the table goes out on a line already gone: the sensor's table is as it was.
    Note(app, r, ReportLineGone(app));
    return r;
  }
  if (table) {
    // From the first erase on, the sensor has a whole table again only once every erase and
    // every block has been acknowledged.
    bool whole = true;
    const bool ran = EraseTablePages(app, r, whole) &&
                     (newer ? WriteTableByAddress(app, r) : WriteTableByPage(app, r, whole));
    r.tableIncomplete = !ran || !whole;
  }
  r.complete = r.failure.empty();
  if (r.complete || !table) return r;
  if (r.line != 0) {
    // The connection dialog's field keeps the port's own text; the status line says what the
    // operator has to do about the sensor too.
    app::ShowOnStatusLine(app, std::string(com232::PortLostWords(app)) +
                                   " - X-FLASH table incomplete: connect, write it again!");
  } else {
    app::SetStatusText(app, r.tableIncomplete ? kTableIncomplete : kIncomplete);
    app::ShowStatus(app);
  }
  return r;
}

void ReadXFlash(app::App& app) {
  NormalGraph(app);
  if (!HasInfoBlock(app.Profile)) return;
  if (ReadCalibInfo(app) != 1) return;
  ShowInfoFields(app);
  if (app.Profile.calib == wire::CalibForm::SlopeBlock) {
    app.ui.SetReal(Ctl::CalibSlope, Slope(app.Calib.CalibInfo));
  }
  app.Calib.CalibRangeStartUm = StartUm(app.Calib.CalibInfo);
  app.Calib.CalibRangeSpanUm = SpanUm(app.Calib.CalibInfo);
}

}  // namespace kvor::calib
