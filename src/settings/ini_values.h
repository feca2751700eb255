// How single values stand in a settings-style file: string escapes and decimal integers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvor::settings {

// The text written between the quotes of a string value: \" \\ \t \n \r, other control bytes
// (0x00-0x1F, 0x7F) as \x plus two lower-case hex digits; every other byte unchanged, so UTF-8
// and single-byte code pages pass through.
std::string EscapeIniString(std::string_view plain);

// The reverse, and tolerant: \t \n \r, \x plus two hex digits (either case) give their byte; a
// backslash before any other character gives that character (so \" and \\ work), and a backslash
// at the very end is kept.
std::string UnescapeIniString(std::string_view escaped);

// Signed decimal without leading zeros or plus sign.
std::string FormatIniInt(long value);

// Accepts blanks around one optional sign and at least one decimal digit, within the signed
// 32-bit range; anything else (including blanks only) is nullopt.
std::optional<long> ParseIniInt(std::string_view text);

}  // namespace kvor::settings
