// The receive path on arbitrary bytes. The program starts (connect sequence included) and then
// runs operations on the line while the input lasts; whatever the line delivers goes through the
// receive handler, the reply decoders and the raw reads of firmware text and video blocks.
//
// Input: the bytes the line delivers, as chunks (a length byte, then that many bytes), one chunk
// per pass of event processing; after the start, one byte before each operation picks it (see
// support/session.h).
#include <cstddef>
#include <cstdint>

#include "support/fuzz_app.h"
#include "support/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvor::fuzz::InputReader input(data, size);
  kvor::fuzz::InputLine line(input);
  kvor::fuzz::FuzzApp f(line);
  kvor::fuzz::RunSession(f, input);
  return 0;
}
