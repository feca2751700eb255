// Transfers to and from the sensor's calibration flash (X-FLASH): ten pages of 256 words from
// 0x1000; page 1 holds the calibration information block, pages 2 to 9 the linearisation table
// (table word i at 0x1200 + i), written in blocks of 8 words.
//
// Every step is one request and its reply, waited for as always, and ends in an app::Result whose
// reason is the text the step put on the status line. A step counts as done (Answered) only on a
// reply under its own command code; a reply under another code is Refused (its text names the
// step and the code received); a time-out is TimedOut ("Timeout-RS-232..."); when the request
// cannot go out because the port is gone or not open, or the port went away while waiting, the
// step is LineGone with the port's negative code, says so on the status line, and a sequence
// stops there at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/result.h"
#include "calib/calib_info.h"

namespace kvor::calib {

inline constexpr std::uint16_t kInfoBlockAddress = 0x1100;
inline constexpr std::uint16_t kTableAddress = 0x1200;  // page 2, word 0
inline constexpr std::uint16_t kTableEnd = 0x19FF;      // page 9, word 255
inline constexpr int kFirstTablePage = 2;
inline constexpr int kLastTablePage = 9;
inline constexpr int kPageWords = 256;
inline constexpr int kBlockWords = 8;

// The X-FLASH address of the first word of page `page`.
constexpr std::uint16_t PageAddress(int page) {
  return static_cast<std::uint16_t>(0x1000 + 0x100 * page);
}

// True when the sensor keeps a calibration information block (layout B, and the KX line's
// sensors from sub-version 316).
bool HasInfoBlock(const wire::SensorProfile& sensor);

// True for the results that mean the line is gone (the port lost or not open).
bool LineGone(int result);

// The status texts of an acknowledged erase and of an acknowledged block of the newer form:
// "XF-erase OK: PAGE2 ... 0x1200", "XF-write OK: PAGE2 ... 0x1207" (the block's last address).
std::string EraseOkText(std::uint16_t pageAddress);
std::string BlockOkText(std::uint16_t blockAddress);

// A word of the information block that the sensor keeps otherwise than it was written.
struct InfoDifference {
  std::size_t word = 0;
  std::uint16_t written = 0;
  std::uint16_t read = 0;
};

// Writes App::CalibInfo to the information block (the port's queues are left alone), then reads
// the block back and compares. Answered when it was acknowledged and read back as written;
// Refused when the reply was not its acknowledgement, the read-back came under another code, or
// the block read back differs (each differing word in `differences`, the first on the status
// line); TimedOut when either timed out.
app::Result WriteCalibInfo(app::App& app, std::vector<InfoDifference>& differences);
// Reads the information block into App::CalibInfo. Answered for a valid block; Refused for a
// block marked invalid (word 0 above 65000: "Error-read-calib-info") or a reply under another
// code (the block is left as it was); TimedOut.
app::Result ReadCalibInfo(app::App& app);
// Erases the page starting at `pageAddress`.
app::Result EraseXFlashPage(app::App& app, std::uint16_t pageAddress);
// Writes the 8 table words from `address` (0x1200..0x19F8) with their address; progress is a
// green bar up to the address in the measurement graph, over 0x1000..0x1A00.
app::Result WriteCalibBlock(app::App& app, std::uint16_t address);
// The older form: the 8 table words at `offset` (0..248) of page `page` (2..9), by page and
// offset; progress is a bar up to the table index, over the table's 2048 words, and the reply
// naming the last block fills the pixel graph grey. Refused also when the reply names another
// block than the one sent ("X-FLASH-write PAGE2 ... offset 8 answered for another block").
app::Result WriteCalibBlockByPage(app::App& app, int page, int offset);

// What a write transfers: the information block (as the panel's fields give it, or the block the
// program holds), the table (App::CalibrationWords, from a calibration file), or both.
struct XFlashWritePlan {
  bool info = false;
  bool table = false;
  InfoBlock block{};  // written into App::CalibInfo and then to the sensor, when info is
  // Called after every step the sensor acknowledged (for a progress display).
  std::function<void()> stepDone;
};

// How a write ended.
struct XFlashWriteResult {
  // Every step acknowledged, and the information block read back as written.
  bool complete = false;
  // The table pages were erased (or asked to be) and the table was not written and acknowledged
  // whole: the sensor's table is incomplete until it is written again.
  bool tableIncomplete = false;
  int line = 0;         // the port's negative code when the line went away, else 0
  app::Result failure;  // the first step that failed, with its status text; Answered when complete
  std::vector<InfoDifference> differences;  // of the information block read back
};

// The steps of a write, for a progress display: the information block's (when the sensor keeps
// one), the eight erases and the 256 table blocks.
int XFlashWriteSteps(const app::App& app, const XFlashWritePlan& plan);

// The write: information block and table as the plan says, in the form of the connected sensor's
// generation. Every step shows its outcome; the end says whether all of it was acknowledged, and
// a table write cut short says that the sensor's table must be written again. A table write
// before any calibration file was loaded sends nothing.
XFlashWriteResult WriteXFlash(app::App& app, const XFlashWritePlan& plan);
// The read: the information block into the panel's fields and the layout-B range.
app::Result ReadXFlash(app::App& app);

}  // namespace kvor::calib
