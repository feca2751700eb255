/*
 * Compares a parameter set with a parameter file and lists the fields that differ or that the file
 * lacks. CompareWithFile reads the file over a copy of the set and compares field by field;
 * CC_BTNCompare feeds it the panels' current reading and turns the outcome into a status line and
 * a message. Both work on copies, so the program's own set is not changed.
 */
#include "params/compare.h"

#include <algorithm>
#include <utility>

#include "params/panel_binding.h"
#include "params/parameter_file.h"
#include "params/transfer.h"

namespace kvor::params {

namespace {

std::string Name(const std::filesystem::path& file) {
  return file.filename().string();
}

// The differences stay empty here too, so a caller must check result before taking an empty list
// to mean "the same".
FileComparison Refusal(app::Result result) {
  FileComparison c;
  c.result = std::move(result);
  return c;
}

}  // namespace

FileComparison CompareWithFile(const wire::ParameterSet& held, const std::filesystem::path& file) {
  const wire::Layout layout = held.layout;
  wire::ParameterState fromFile;
  // A field the reader does not write keeps the held value, so equal values alone do not prove
  // that the file has the field.
  fromFile.SetOf(layout) = held;
  const ParameterFileResult read = ReadParameterFile(fromFile, layout, file);
  if (read.status == ParameterFileStatus::kNotFound) {
    return Refusal(app::Result::Refused(Name(file) + ": no such file"));
  }
  if (read.status != ParameterFileStatus::kRead) {
    return Refusal(app::Result::FileError(file, read.error.message()));
  }
  // Without this stop, a file with nothing for this sensor would list every field as missing. A
  // file with only some of the fields goes on.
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
    // The stored integers are compared, not the texts. Held 8 and file 8 is skipped; held 8 and
    // file 2 is listed, and so is a field the file lacks, whatever its value.
    if (inFile && other.Get(f.field) == here) continue;
    // The texts use the panel's unit: in layout B a UmToleranceHigh of 1250 reads "1.250".
    c.differences.push_back({.name = std::string(f.key),
                             .held = PanelValueText(layout, f.field, here),
                             .inFile = inFile ? PanelValueText(layout, f.field, other.Get(f.field))
                                              : std::string("(not in the file)")});
  }
  return c;
}

std::string DifferenceText(const ParameterDifference& d) {
  return d.name + ": " + d.held + " on the panels, " + d.inFile + " in the file";
}

void CC_BTNCompare(app::App& app, gui::Event event) {
  if (event != gui::Event::Commit) return;
  constexpr std::string_view kTitle = "Compare with file";
  // Also guards the dereference of fileLayout further down.
  if (!app.Profile.fileLayout) {
    app::ShowOnStatusLine(app, "Compare: no sensor identified, no parameter file to compare");
    return;
  }
  const auto path = app.ui.FileSelectPopup(
      ParameterFileRequest(app, "K-VOR-MZ-Series-Parameter-File", "Compare"));
  if (!path) {
    app::ShowOnStatusLine(app, "Compare: no file chosen");
    return;
  }
  // The panels as Send would take them, into a copy: the program's own set stays as it is.
  wire::ParameterState panels = app.Params;
  // PanelReading starts from the program's set, so fields without a control keep the value held
  // there.
  panels.SetOf(app.Profile.layout) = PanelReading(app);
  const FileComparison c = CompareWithFile(panels.SetOf(*app.Profile.fileLayout), *path);
  if (!c.result.ok()) {
    // The refusal texts already name the file; a file error's reason gets the name added here.
    const std::string why = c.result.kind == app::Result::Kind::FileError
                                ? Name(*path) + ": cannot be read: " + c.result.reason
                                : c.result.reason;
    app::ShowOnStatusLine(app, "Compare refused: " + why);
    app.ui.MessagePopup(kTitle, why);
    return;
  }
  if (c.differences.empty()) {
    app::ShowOnStatusLine(app, "Same as " + Name(*path) + ": nothing would change");
    return;
  }
  std::string text;
  for (const ParameterDifference& d : c.differences) text += DifferenceText(d) + "\n";
  // Drops the last line break; the text cannot be empty, since an empty list has returned above.
  text.pop_back();
  app::ShowOnStatusLine(
      app, std::to_string(c.differences.size()) + " value(s) differ from " + Name(*path));
  app.ui.MessagePopup(kTitle, text);
}

}  // namespace kvor::params
