// Parameter files ("K-VOR-PARA.ini" by default): the two records of one layout's set as a
// settings-style text file, so an operator can keep a sensor's configuration on disk. Each layout
// has its own pair of sections (PARA0/PARA1, PARA0-M/PARA1-M, PARA0-KX/PARA1-KX); the file carries
// no layout marker, so a reader looks only for the sections of the sensor in hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "wire/parameter_set.h"

namespace kvor::params {

// Writes every field of the layout's set, para0 section first, keys in table order: 16-bit fields
// unsigned, 32-bit fields signed; no layout (no sensor identified) writes a file without sections.
// The file is replaced as a whole; false when it could not be written, and then any old file
// stays as it was.
bool WriteParameterFile(const wire::ParameterState& state, std::optional<wire::Layout> layout,
                        const std::filesystem::path& file);

enum class ParameterFileStatus : std::uint8_t {
  kRead,        // the file was read; its readable keys of this layout went into the set
  kNotFound,    // no file at the path: nothing changed
  kUnreadable,  // something is there but cannot be read as a file: nothing changed
};

struct ParameterFileResult {
  ParameterFileStatus status = ParameterFileStatus::kNotFound;
  // How many fields of the layout took a value from the file. 0 after a successful read means
  // the file holds nothing for this sensor (typically a file saved from another layout).
  int fieldsRead = 0;
};

// Reads the layout's two sections into its set. Each present, readable key overwrites its field
// (a 16-bit field keeps the low 16 bits, a 32-bit field the whole value); a missing or unreadable
// key leaves its field alone. No range checks: the panels correct what they show. The sets of
// the other layouts are never touched; with no layout nothing is.
ParameterFileResult ReadParameterFile(wire::ParameterState& state,
                                      std::optional<wire::Layout> layout,
                                      const std::filesystem::path& file);

}  // namespace kvor::params
