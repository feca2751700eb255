// Ctrl+C (SIGINT) and SIGTERM as a request to stop: run and video end after the frame in hand,
// with every frame that came printed. A second signal ends the tool at once.
#pragma once

namespace kvor::cli {

void CatchStopSignals();
bool StopSignalled();

}  // namespace kvor::cli
