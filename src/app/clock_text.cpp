#include "app/clock_text.h"

#include <cstdio>

namespace kvor::app {

namespace {

bool LocalTime(std::time_t when, std::tm& out) {
#if defined(_WIN32)
  return localtime_s(&out, &when) == 0;
#else
  return localtime_r(&when, &out) != nullptr;
#endif
}

}  // namespace

std::string DateText(std::time_t when) {
  std::tm t{};
  if (!LocalTime(when, t)) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

std::string TimeText(std::time_t when) {
  std::tm t{};
  if (!LocalTime(when, t)) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace kvor::app
