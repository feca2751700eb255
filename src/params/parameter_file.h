// Parameter files ("K-VOR-PARA.ini" by default): the two records of one layout's set as a
// settings-style text file, so an operator can keep a sensor's configuration on disk. Each layout
// has its own pair of sections (PARA0/PARA1, PARA0-M/PARA1-M, PARA0-KX/PARA1-KX); the file carries
// no layout marker, so a reader looks only for the sections of the sensor in hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "wire/parameter_set.h"

namespace kvor::params {

// The file's bytes: every field of the layout's set, para0 section first, keys in table order:
// 16-bit fields unsigned, 32-bit fields signed; no layout (no sensor identified) gives a file
// without sections.
std::string ParameterFileText(const wire::ParameterState& state,
                              std::optional<wire::Layout> layout);

// What the file holds, entry by entry in its order: each field's section, key and value.
struct FileEntry {
  std::string_view section;
  std::string_view key;
  std::int32_t value;
};
std::vector<FileEntry> ParameterFileEntries(const wire::ParameterState& state, wire::Layout layout);

// Writes ParameterFileText through the safe writer. The file is replaced as a whole; false when
// it could not be written (the reason in `error`), and then any old file stays as it was.
bool WriteParameterFile(const wire::ParameterState& state, std::optional<wire::Layout> layout,
                        const std::filesystem::path& file, std::error_code& error);
bool WriteParameterFile(const wire::ParameterState& state, std::optional<wire::Layout> layout,
                        const std::filesystem::path& file);

enum class ParameterFileStatus : std::uint8_t {
  kRead,        // the file was read; its readable keys of this layout went into the set
  kNotFound,    // no file at the path: nothing changed
  kUnreadable,  // something is there but cannot be read as a file: nothing changed
};

// A field's value as the file gives it, before a 16-bit field keeps its low 16 bits.
struct FileValue {
  wire::Field field;
  std::int64_t value;
};

struct ParameterFileResult {
  ParameterFileStatus status = ParameterFileStatus::kNotFound;
  std::error_code error;  // why not, for kUnreadable
  // How many fields of the layout took a value from the file. 0 after a successful read means
  // the file holds nothing for this sensor (typically a file saved from another layout).
  int fieldsRead = 0;
  std::vector<FileValue> values;  // the fields read, in table order
  // The layout whose sections the file holds (the first found, A, B, C), whichever was asked.
  std::optional<wire::Layout> fileLayout;
};

// Reads the layout's two sections into its set. Each present, readable key overwrites its field
// (a 16-bit field keeps the low 16 bits, a 32-bit field the whole value); a missing or unreadable
// key leaves its field alone. No range checks: the panels correct what they show. The sets of
// the other layouts are never touched; with no layout nothing is.
ParameterFileResult ReadParameterFile(wire::ParameterState& state,
                                      std::optional<wire::Layout> layout,
                                      const std::filesystem::path& file);

// The section names of a layout's file, "[PARA0-M] and [PARA1-M]", and the sensors it is for.
std::string SectionsText(wire::Layout layout);
std::string_view SensorsOfLayout(wire::Layout layout);

// The values read that the panels would not keep (wire::InAllowedRange), as
// "Average = 99999 (allowed 0..256)"; none when every value is in range.
std::vector<std::string> ValuesOutOfRange(wire::Layout layout, const std::vector<FileValue>& values,
                                          int pixelCount);

}  // namespace kvor::params
