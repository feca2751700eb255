#include "settings/ini_writer.h"

#include <string_view>

namespace kvor::settings {

namespace {

constexpr std::string_view kEol = "\r\n";

void AppendValue(std::string& out, std::string_view text, bool quoted) {
  if (quoted) out += '"';
  out += text;
  if (quoted) out += '"';
}

// "key Line0001": at least four digits, more once a value needs ten thousand pieces.
void AppendContinuationKey(std::string& out, std::string_view key, std::size_t counter) {
  const std::string digits = std::to_string(counter);
  out += key;
  out += " Line";
  if (digits.size() < 4) out.append(4 - digits.size(), '0');
  out += digits;
}

void AppendEntry(std::string& out, const IniEntry& e) {
  const std::string_view text = e.text;
  if (text.size() <= kIniMaxValueChars) {
    out += e.key;
    out += " = ";
    AppendValue(out, text, e.quoted);
    out += kEol;
    return;
  }
  // Cut by stored characters, not by decoded ones: a piece may end inside an escape, which the
  // reader undoes by joining the pieces before decoding.
  std::size_t counter = 1;
  for (std::size_t at = 0; at < text.size(); at += kIniMaxValueChars, ++counter) {
    AppendContinuationKey(out, e.key, counter);
    out += " = ";
    AppendValue(out, text.substr(at, kIniMaxValueChars), e.quoted);
    out += kEol;
  }
}

}  // namespace

std::string FormatIni(const IniDocument& doc) {
  std::string out;
  for (const auto& section : doc.sections) {
    out += '[';
    out += section.name;
    out += ']';
    out += kEol;
    for (const auto& e : section.entries) AppendEntry(out, e);
    out += kEol;
  }
  return out;
}

}  // namespace kvor::settings
