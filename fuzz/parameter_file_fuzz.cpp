// Parameter files as an operator may pick them: the input is the whole file, read for a sensor of
// each layout (and for none). Only that layout's set may change, and a file written from the set
// read must read back into the same set, every field taken.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "params/parameter_file.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {
namespace {

using params::ParameterFileStatus;
using wire::Layout;
using wire::ParameterState;

void CheckLayout(const std::filesystem::path& file, std::optional<Layout> layout) {
  const ParameterState defaults;
  ParameterState state;
  const auto read = params::ReadParameterFile(state, layout, file);
  Require(read.status == ParameterFileStatus::kRead, "an existing file was not read");
  for (Layout other : {Layout::A, Layout::B, Layout::C}) {
    if (other != layout) {
      Require(state.SetOf(other) == defaults.SetOf(other), "a set of another layout changed");
    }
  }
  if (!layout) {
    Require(read.fieldsRead == 0, "fields read without a layout");
    return;
  }
  const int fields = static_cast<int>(wire::FieldsOf(*layout).size());
  Require(read.fieldsRead >= 0 && read.fieldsRead <= fields, "more fields read than the set has");

  const std::filesystem::path written = ScratchDir() / "written.ini";
  Require(params::WriteParameterFile(state, layout, written), "the file could not be written");
  ParameterState again;
  const auto back = params::ReadParameterFile(again, layout, written);
  Require(back.status == ParameterFileStatus::kRead && back.fieldsRead == fields,
          "a written file misses fields");
  Require(again.SetOf(*layout) == state.SetOf(*layout), "a written set reads back different");
}

}  // namespace
}  // namespace kvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvor::fuzz;
  const std::filesystem::path file = ScratchDir() / "K-VOR-PARA.ini";
  PutFile(file, {data, size});
  for (std::optional<kvor::wire::Layout> layout :
       {std::optional(kvor::wire::Layout::A), std::optional(kvor::wire::Layout::B),
        std::optional(kvor::wire::Layout::C), std::optional<kvor::wire::Layout>()}) {
    CheckLayout(file, layout);
  }
  return 0;
}
