// Calibration files for the tests, written as the factory writes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvor::calib::test {

// n values, value i = f(i).
template <class F>
std::vector<std::int64_t> Values(std::size_t n, F f) {
  std::vector<std::int64_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = f(i);
  return v;
}

inline std::string List(const std::vector<std::int64_t>& values, const char* separator = "\r\n") {
  std::string text;
  for (const auto v : values) text += std::to_string(v) + separator;
  return text;
}

struct Sections {
  std::string header = "[HEADER]";
  std::string table = "[XFLASH]";
  std::string firstName = "CALIB-INFO0";
};

// The header word, six lines of a name, a TAB and the value as given, the table word, the values.
inline std::string Sectioned(const std::vector<std::string>& header,
                             const std::vector<std::int64_t>& values, const Sections& s = {}) {
  static const char* const kNames[] = {"CALIB-INFO0", "CALIB-INFO1", "RANGE-SPAN",
                                       "RANGE-START", "CALIB-INFO2", "TABLE-SIZE"};
  std::string text = s.header + "\r\n";
  for (std::size_t i = 0; i < header.size(); ++i) {
    text += (i == 0 ? s.firstName : std::string(kNames[i % 6])) + "\t" + header[i] + "\r\n";
  }
  return text + s.table + "\r\n" + List(values);
}

inline std::filesystem::path WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace kvor::calib::test
