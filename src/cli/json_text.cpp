/*
 * Builds JSON text by appending to strings. The field methods go through Key, which writes the
 * separator and the quoted name, and then add their own value; text is escaped, while Raw and
 * JsonArray take finished JSON unchecked.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstdio>

namespace kvor::cli {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, a byte of 0x80 or more would be negative and count as below 0x20; the
    // cast keeps it out of the escapes.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

JsonObject& JsonObject::Key(std::string_view key) {
  // body_ holds no braces, so it is empty exactly until the first field. Repeated keys are not
  // caught.
  if (!body_.empty()) body_ += ", ";
  body_ += JsonString(key);
  body_ += ": ";
  return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
  Key(key).body_ += JsonString(value);
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, long long value) {
  Key(key).body_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Real(std::string_view key, double value, int decimals) {
  // snprintf would write "nan" or "inf" here, and JSON has no such numbers.
  if (!std::isfinite(value)) return Null(key);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  Key(key).body_ += text;
  return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
  Key(key).body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Null(std::string_view key) {
  Key(key).body_ += "null";
  return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
  Key(key).body_ += json;
  return *this;
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ", ";
    out += values[i];
  }
  return out + "]";
}

}  // namespace kvor::cli
