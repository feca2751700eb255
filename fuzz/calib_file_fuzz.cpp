// Calibration files as a service engineer may pick them: the input is the whole file, read in both
// forms (the bare list below sub-version 318, the header and table sections from 318 on). A file
// is accepted whole, with every value it declares, or turned away with a reason; never half.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calib/calib_file.h"
#include "support/fuzz_app.h"

namespace kvor::fuzz {
namespace {

using calib::CalibFile;
using calib::CalibFileForm;

void Check(const std::filesystem::path& file, CalibFileForm form) {
  const CalibFile read = calib::ReadCalibFile(file, form);
  const std::string why = calib::RejectionText(read);
  if (!read.Accepted()) {
    Require(!why.empty(), "a rejected file without a reason");
    return;
  }
  Require(why.empty(), "an accepted file with a reason to reject it");
  if (form == CalibFileForm::BareList) {
    Require(read.count == calib::kTableWords, "a bare list accepted without all its values");
  } else {
    const std::size_t declared =
        read.header.info3 == calib::kShortTableWords ? calib::kShortTableWords : calib::kTableWords;
    Require(read.count == declared, "a sectioned file accepted without the values it declares");
  }
}

}  // namespace
}  // namespace kvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvor::fuzz;
  const std::filesystem::path file = ScratchDir() / "XF-LINEAR.DAT";
  PutFile(file, {data, size});
  Check(file, kvor::calib::CalibFileForm::BareList);
  Check(file, kvor::calib::CalibFileForm::Sections);
  return 0;
}
