#include "params/compare.h"

#include <algorithm>
#include <utility>

#include "params/panel_binding.h"
#include "params/parameter_file.h"

namespace kvor::params {

namespace {

std::string Name(const std::filesystem::path& file) {
  return file.filename().string();
}

FileComparison Refusal(app::Result result) {
  FileComparison c;
  c.result = std::move(result);
  return c;
}

}  // namespace

FileComparison CompareWithFile(const wire::ParameterSet& held, const std::filesystem::path& file) {
  const wire::Layout layout = held.layout;
  wire::ParameterState fromFile;
  fromFile.SetOf(layout) = held;
  const ParameterFileResult read = ReadParameterFile(fromFile, layout, file);
  if (read.status == ParameterFileStatus::kNotFound) {
    return Refusal(app::Result::Refused(Name(file) + ": no such file"));
  }
  if (read.status != ParameterFileStatus::kRead) {
    return Refusal(app::Result::FileError(file, read.error.message()));
  }
  if (read.fieldsRead == 0) {
    if (read.fileLayout && *read.fileLayout != layout) {
      return Refusal(app::Result::Refused(
          Name(file) + " is for " + std::string(SensorsOfLayout(*read.fileLayout)) + " (" +
          SectionsText(*read.fileLayout) + "); this sensor takes " + SectionsText(layout)));
    }
    return Refusal(app::Result::Refused(Name(file) + " holds no parameter of this sensor"));
  }
  FileComparison c;
  const wire::ParameterSet& other = fromFile.SetOf(layout);
  for (const wire::FieldSpec& f : wire::FieldsOf(layout)) {
    const bool inFile = std::any_of(read.values.begin(), read.values.end(),
                                    [&f](const FileValue& v) { return v.field == f.field; });
    const std::int32_t here = held.Get(f.field);
    if (inFile && other.Get(f.field) == here) continue;
    c.differences.push_back({.name = std::string(f.key),
                             .held = PanelValueText(layout, f.field, here),
                             .inFile = inFile ? PanelValueText(layout, f.field, other.Get(f.field))
                                              : std::string("(not in the file)")});
  }
  return c;
}

std::string DifferenceText(const ParameterDifference& d) {
  return d.name + ": " + d.held + " here, " + d.inFile + " in the file";
}

}  // namespace kvor::params
