// Turns a document into the exact bytes of a settings-style file.
#pragma once

#include <cstddef>
#include <string>

#include "settings/ini_document.h"

namespace kvor::settings {

// A stored value longer than this goes on numbered continuation lines.
inline constexpr std::size_t kIniMaxValueChars = 80;

// Every line ends in CR LF whatever the host. Each section is "[name]", its "key = value" lines
// in order, then one empty line. Strings are quoted and escaped; a value whose stored text exceeds
// 80 characters is cut into 80-character pieces under "key Line0001", "key Line0002", ... each
// piece quoted on its own. An empty document gives an empty text.
std::string FormatIni(const IniDocument& doc);

}  // namespace kvor::settings
