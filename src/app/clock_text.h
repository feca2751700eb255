// The wall clock as the program writes it: the date as MM-DD-YYYY and the time as HH:MM:SS,
// 24-hour, local time.
#pragma once

#include <ctime>
#include <string>

namespace kvor::app {

std::string DateText(std::time_t when = std::time(nullptr));
std::string TimeText(std::time_t when = std::time(nullptr));

}  // namespace kvor::app
