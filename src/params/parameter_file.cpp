#include "params/parameter_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/ini_document.h"
#include "settings/ini_file.h"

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

bool WriteParameterFile(const wire::ParameterState& state, std::optional<Layout> fileLayout,
                        const std::filesystem::path& file) {
  settings::IniDocument doc;
  if (!fileLayout) return settings::WriteIniFile(file, doc);
  const Layout layout = *fileLayout;
  const ParameterSet& set = state.SetOf(layout);
  // Get reads 16-bit fields unsigned and 32-bit fields signed, as the file stores them; the
  // table lists para0 first, so its section comes first.
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    doc.PutInt(SectionOf(layout, fieldSpec), KeyOf(layout, fieldSpec), set.Get(fieldSpec.field));
  }
  return settings::WriteIniFile(file, doc);
}

ParameterFileResult ReadParameterFile(wire::ParameterState& state, std::optional<Layout> fileLayout,
                                      const std::filesystem::path& file) {
  const settings::IniReadResult read = settings::ReadIniFile(file);
  switch (read.status) {
    case settings::IniReadStatus::kOk:
      break;
    case settings::IniReadStatus::kNotFound:
      return {.status = ParameterFileStatus::kNotFound};
    case settings::IniReadStatus::kUnreadable:
      return {.status = ParameterFileStatus::kUnreadable};
  }

  ParameterFileResult result{.status = ParameterFileStatus::kRead};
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
    ++result.fieldsRead;
  }
  return result;
}

}  // namespace kvor::params
