// The in-memory form of a settings-style text file: named sections, each with its key/value
// entries in the order they were put or read. Sections and keys are looked up without regard to
// letter case and surrounding white space; where a key stands twice, the first one counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvor::settings {

// Values are kept in their stored form: `text` is what stands between the quotes (escapes still
// encoded) or, for a bare value such as an integer, the value itself. Keeping the stored form
// lets a document read from disk be written back unchanged.
struct IniEntry {
  std::string key;
  std::string text;
  bool quoted = false;
};

struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
};

// Plain record: the reader fills `sections` directly (duplicates included) and the writer walks
// it; callers normally use the Put/Get helpers.
struct IniDocument {
  std::vector<IniSection> sections;

  // Put replaces the value of an existing key in place; a new key goes to the end of its section,
  // a new section to the end of the document. Names are stored as given.
  void PutInt(std::string_view section, std::string_view key, long value);
  void PutString(std::string_view section, std::string_view key, std::string_view value);

  // Absent key, a value of white space only, anything but an optionally signed decimal, or a
  // number outside the signed 32-bit range: all give nullopt, so callers keep their old value.
  std::optional<long> GetInt(std::string_view section, std::string_view key) const;
  // Escapes decoded; a present empty string gives "", an absent key nullopt.
  std::optional<std::string> GetString(std::string_view section, std::string_view key) const;

  bool Has(std::string_view section, std::string_view key) const;
  const IniSection* FindSection(std::string_view section) const;
  const IniEntry* FindEntry(std::string_view section, std::string_view key) const;
};

// True when two section names or keys are the same: ASCII letters compared without case,
// surrounding blanks and tabs ignored.
bool SameIniName(std::string_view a, std::string_view b);

// Blanks, tabs, vertical tabs and form feeds at both ends removed.
std::string_view TrimIniBlanks(std::string_view text);

}  // namespace kvor::settings
