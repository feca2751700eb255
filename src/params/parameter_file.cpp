#include "params/parameter_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/ini_writer.h"
#include "settings/safe_file.h"

namespace kvor::params {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

namespace {

// The para0 and para1 sections of each layout, indexed by Layout.
constexpr std::array<std::array<std::string_view, 2>, 3> kSections{{
    {"PARA0", "PARA1"},
    {"PARA0-M", "PARA1-M"},
    {"PARA0-KX", "PARA1-KX"},
}};

// Where a parameter file's key differs from the layout table's: files written for layouts A and C
// have always called the zoom field "Analog-Out-Zoom" (the settings file does not).
struct FileKey {
  Layout layout;
  Field field;
  std::string_view key;
};
constexpr auto kFileKeys = std::to_array<FileKey>({
    {Layout::A, Field::AnalogZoomMode, "Analog-Out-Zoom"},
    {Layout::C, Field::AnalogZoomMode, "Analog-Out-Zoom"},
});

std::string_view SectionOf(Layout layout, const wire::FieldSpec& fieldSpec) {
  return kSections[static_cast<std::size_t>(layout)][fieldSpec.record];
}

std::string_view KeyOf(Layout layout, const wire::FieldSpec& fieldSpec) {
  for (const FileKey& k : kFileKeys) {
    if (k.layout == layout && k.field == fieldSpec.field) return k.key;
  }
  return fieldSpec.key;
}

}  // namespace

std::vector<FileEntry> ParameterFileEntries(const wire::ParameterState& state, Layout layout) {
  const ParameterSet& set = state.SetOf(layout);
  std::vector<FileEntry> entries;
  // Get reads 16-bit fields unsigned and 32-bit fields signed, as the file stores them; the
  // table lists para0 first, so its section comes first.
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    entries.push_back(
        {SectionOf(layout, fieldSpec), KeyOf(layout, fieldSpec), set.Get(fieldSpec.field)});
  }
  return entries;
}

std::string ParameterFileText(const wire::ParameterState& state, std::optional<Layout> fileLayout) {
  settings::IniDocument doc;
  if (fileLayout) {
    for (const FileEntry& e : ParameterFileEntries(state, *fileLayout)) {
      doc.PutInt(e.section, e.key, e.value);
    }
  }
  return settings::FormatIni(doc);
}

bool WriteParameterFile(const wire::ParameterState& state, std::optional<Layout> fileLayout,
                        const std::filesystem::path& file, std::error_code& error) {
  error = settings::WriteFileSafely(file, ParameterFileText(state, fileLayout));
  return !error;
}

bool WriteParameterFile(const wire::ParameterState& state, std::optional<Layout> fileLayout,
                        const std::filesystem::path& file) {
  std::error_code ignored;
  return WriteParameterFile(state, fileLayout, file, ignored);
}

ParameterFileResult ReadParameterFile(wire::ParameterState& state, std::optional<Layout> fileLayout,
                                      const std::filesystem::path& file) {
  const settings::IniReadResult read = settings::ReadIniFile(file);
  ParameterFileResult result;
  switch (read.status) {
    case settings::IniReadStatus::kOk:
      break;
    case settings::IniReadStatus::kNotFound:
      result.status = ParameterFileStatus::kNotFound;
      return result;
    case settings::IniReadStatus::kUnreadable:
      result.status = ParameterFileStatus::kUnreadable;
      result.error = read.error;
      return result;
  }
  result.status = ParameterFileStatus::kRead;
  for (const Layout any : {Layout::A, Layout::B, Layout::C}) {
    if (read.doc.FindSection(kSections[static_cast<std::size_t>(any)][0]) != nullptr ||
        read.doc.FindSection(kSections[static_cast<std::size_t>(any)][1]) != nullptr) {
      result.fileLayout = any;
      break;
    }
  }
  if (!fileLayout) return result;
  const Layout layout = *fileLayout;
  ParameterSet& set = state.SetOf(layout);
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    // GetInt gives nullopt for a missing key and for anything that is not a signed 32-bit
    // decimal, so such keys keep their field. Set keeps the low 16 bits of a 16-bit field.
    const std::optional<long> value =
        read.doc.GetInt(SectionOf(layout, fieldSpec), KeyOf(layout, fieldSpec));
    if (!value) continue;
    set.Set(fieldSpec.field, static_cast<std::int32_t>(*value));
    result.values.push_back({fieldSpec.field, *value});
    ++result.fieldsRead;
  }
  return result;
}

std::string SectionsText(Layout layout) {
  const auto& names = kSections[static_cast<std::size_t>(layout)];
  // Appended piece by piece: GCC 12 warns falsely of an overlap in "literal" + std::string&&.
  std::string text = "[";
  text.append(names[0]).append("] and [").append(names[1]).append("]");
  return text;
}

std::string_view SensorsOfLayout(Layout layout) {
  switch (layout) {
    case Layout::A:
      return "an edge or angled sensor below sub-version 318";
    case Layout::B:
      return "an edge or angled sensor of sub-version 318 or later";
    case Layout::C:
      return "a KX-line sensor";
  }
  return {};
}

std::vector<std::string> ValuesOutOfRange(Layout layout, const std::vector<FileValue>& values,
                                          int pixelCount) {
  std::vector<std::string> out;
  for (const FileValue& v : values) {
    if (wire::InAllowedRange(layout, v.field, v.value, pixelCount)) continue;
    const wire::FieldSpec* fieldSpec = wire::FindField(layout, v.field);
    const wire::FieldRange range = wire::AllowedRange(layout, v.field, pixelCount);
    out.push_back(std::string(KeyOf(layout, *fieldSpec)) + " = " + std::to_string(v.value) +
                  " (allowed " + std::to_string(range.min) + ".." + std::to_string(range.max) +
                  ")");
  }
  return out;
}

}  // namespace kvor::params
