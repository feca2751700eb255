// Reconnecting by itself. Once the program's port or connection is lost (and the settings file
// does not switch it off), the program watches for it to come back: for a serial port the port
// picker's cheap look at the devices present, once a second, for the very device that was lost;
// for a device server a connection attempt every few seconds, a bounded number of times. When it
// is back the connect sequence runs, and run mode or video mode, if one was running when the
// link went, is taken up again; a recording that the loss ended stays ended. A click on CONNECT
// or Stop takes over at once.
#pragma once

#include "app/app.h"

namespace kvor::program {

// How often the watch looks, how often and how many times a device server is tried, and how
// many connect sequences a serial device that is back (and stays) gets before the watch waits
// for it to go and come back again.
inline constexpr double kReconnectLookSeconds = 1.0;
inline constexpr int kLooksBetweenTries = 5;
inline constexpr int kNetworkTries = 60;  // five minutes
inline constexpr int kTriesWhilePresent = 3;

// Starts the watch, unless the settings switch it off, it runs, or the operator declined it
// since the port was last opened. Showing the loss starts it (App::WatchLostPort), and so does
// the serial layer's notice; it says nothing itself.
void StartReconnectWatch(app::App& app);
// The operator takes over (CONNECT, Stop, Run or Video on the lost port): nothing more is tried
// or taken up, and no watch starts again until a port opens; the status line says what to do.
void StopReconnectWatch(app::App& app);

}  // namespace kvor::program
