// The tool's JSON: strings escaped as JSON needs, and objects built field by field in the order
// the fields are added, so that what a script reads keeps one shape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvor::cli {

// `text` as a JSON string, quotes included; control characters as \uXXXX. Bytes that are not
// UTF-8 pass through as they are (a sensor's text is ASCII).
std::string JsonString(std::string_view text);

class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view value);
  JsonObject& Number(std::string_view key, long long value);
  // With `decimals` digits after the point; null for a value that is not finite.
  JsonObject& Real(std::string_view key, double value, int decimals);
  JsonObject& Bool(std::string_view key, bool value);
  JsonObject& Null(std::string_view key);
  // `json` as it stands: an object or array made by the caller.
  JsonObject& Raw(std::string_view key, std::string_view json);
  // "{...}" on one line.
  std::string Str() const { return "{" + body_ + "}"; }

 private:
  JsonObject& Key(std::string_view key);
  std::string body_;
};

// "[a, b, ...]" of JSON values made by the caller.
std::string JsonArray(const std::vector<std::string>& values);

}  // namespace kvor::cli
