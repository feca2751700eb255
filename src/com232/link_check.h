// The three small link operations the rest of the program builds on.
#pragma once

#include <functional>
#include <string_view>

#include "app/app.h"

namespace kvor::com232 {

// Writes an all-zero frame (code 0); no reply is awaited. 1 when all 36 bytes were written.
int SendDummyFrame(app::App& app, int port);

// Sends the echo request (code 5, para0 as data) and waits for any reply.
// 1 line good, 0 a reply without the sync word or of another kind, -1 time-out.
int EchoCheck(app::App& app, int port);

inline constexpr std::string_view kLineOkText = "Line Ok!";

// Sends a measurement request (code 8, current FrameData) on ComPort and waits for the
// measurement reply: 8, or 0 on time-out (which also raises StopFlag). `onTheWay` runs while the
// request is on the line (see Exchange); `lineOkText` goes to the status line once it is written.
int CheckLine(app::App& app, const std::function<void()>& onTheWay = {},
              std::string_view lineOkText = kLineOkText);

}  // namespace kvor::com232
