// Reads the text of a settings-style file into a document, accepting hand-edited files.
#pragma once

#include <string_view>

#include "settings/ini_document.h"

namespace kvor::settings {

// Never fails: lines it cannot use are skipped. Accepts CR, LF or both as line ends, blank lines,
// ";" comments, names and keys in any case and with blanks around them, values with or without
// quotes, and joins "key Line1", "key Line2", ... (any zero padding) back into one value under
// "key". A leading UTF-8 byte-order mark is skipped; a repeated section header continues the
// section it names.
IniDocument ParseIni(std::string_view text);

}  // namespace kvor::settings
