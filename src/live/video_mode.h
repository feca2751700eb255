// Video mode: the Video button, the cycle of one measurement and four blocks of 64 video samples,
// and the block read itself.
#pragma once

#include <cstdint>

#include <string_view>

#include "app/app.h"
#include "com232/link_check.h"

namespace kvor::live {

inline constexpr int kVideoBlockWords = 64;

void CC_BTNVideo(app::App& app, gui::Event event);

// Repeats the cycle until StopFlag is raised (Stop, a failed line check, the window closing, a
// lost port), drawing the video line after every complete cycle. `lineOkText` and a lost port
// as for run mode (live/run_mode.h).
void VideoModeLoop(app::App& app, std::string_view lineOkText = com232::kLineOkText);

// Asks for the 64 samples from `start` (`second` goes into data word 0) and reads them raw into
// VideoLine. 1 when exactly 128 bytes came, else 0 with the reason on the status line. The
// receive handler is off while the block is read and on again whenever this returns.
int ReadVideoBlock(app::App& app, std::uint16_t start, std::uint16_t second);

}  // namespace kvor::live
