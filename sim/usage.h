// The simulator's help text (kvor-mz-sim --help), kept apart from its platform layer; the
// manual page is made from it.
#pragma once

namespace kvor::sim {

extern const char* const kUsageText;

}  // namespace kvor::sim
