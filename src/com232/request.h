// The one way a request goes out: record its code and argument in ParameterState, fill the data
// words, build the 36-byte frame in TxBuffer, empty the port's queues as the operation asks, clear
// ReplyCode and write the frame. Sending and waiting together is com232/exchange.h.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "app/wait.h"

namespace kvor::com232 {

// Which of the port's queues are emptied before the write. Most operations empty both; a
// parameter send empties only the input queue, and the calibration-block write neither.
enum class Flush : std::uint8_t { Both, InputOnly, None };

// Where the 15 data words come from.
enum class Payload : std::uint8_t {
  Current,  // FrameData as it stands (what the last exchange left there)
  Para0,    // para0 of the active set, encoded into FrameData first
  Para1,    // para1 of the active set, encoded into FrameData first
  Zero,     // FrameData cleared first
  Words,    // Request::words as given; FrameData is left alone
};

struct Request {
  std::uint16_t code = 0;
  std::uint16_t argument = 0;
  Payload payload = Payload::Current;
  Flush flush = Flush::Both;
  const wire::FrameWords* words = nullptr;  // for Payload::Words
};

// Sends the request on `port`. True when all 36 bytes were written. A request a long operation
// left pending (App::Pending) is settled first.
bool SendRequest(app::App& app, int port, const Request& request);

// Run mode and video mode keep a request on the line while other callbacks (Send, Teach, Reset,
// ...) run inside their waits. Emptying the queues while that reply is half way in would take its
// tail for the start of the next reply; so the reply is let in first (at most until it is due at
// the line's baud rate), and a raw block's receive handler is installed again. The owner of a
// raw block sees Pending.takenOver and gives the block up.
void SettlePendingRequest(app::App& app, int port);

// Writes the frame already built in TxBuffer. True when all 36 bytes were written.
bool WriteFrame(app::App& app, int port);

}  // namespace kvor::com232
