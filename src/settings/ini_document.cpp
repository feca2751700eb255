#include "settings/ini_document.h"

#include "settings/ini_values.h"

namespace kvor::settings {

namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsIniBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

IniSection* FindSectionIn(std::vector<IniSection>& sections, std::string_view name) {
  for (auto& s : sections) {
    if (SameIniName(s.name, name)) return &s;
  }
  return nullptr;
}

IniEntry& PutEntry(IniDocument& doc, std::string_view section, std::string_view key) {
  IniSection* s = FindSectionIn(doc.sections, section);
  if (s == nullptr) {
    s = &doc.sections.emplace_back();
    s->name = std::string(section);
  }
  for (auto& e : s->entries) {
    if (SameIniName(e.key, key)) return e;
  }
  IniEntry& e = s->entries.emplace_back();
  e.key = std::string(key);
  return e;
}

}  // namespace

std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameIniName(std::string_view a, std::string_view b) {
  a = TrimIniBlanks(a);
  b = TrimIniBlanks(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

void IniDocument::PutInt(std::string_view section, std::string_view key, long value) {
  IniEntry& e = PutEntry(*this, section, key);
  e.text = FormatIniInt(value);
  e.quoted = false;
}

void IniDocument::PutString(std::string_view section, std::string_view key,
                            std::string_view value) {
  IniEntry& e = PutEntry(*this, section, key);
  e.text = EscapeIniString(value);
  e.quoted = true;
}

const IniSection* IniDocument::FindSection(std::string_view section) const {
  for (const auto& s : sections) {
    if (SameIniName(s.name, section)) return &s;
  }
  return nullptr;
}

const IniEntry* IniDocument::FindEntry(std::string_view section, std::string_view key) const {
  const IniSection* s = FindSection(section);
  if (s == nullptr) return nullptr;
  for (const auto& e : s->entries) {
    if (SameIniName(e.key, key)) return &e;
  }
  return nullptr;
}

bool IniDocument::Has(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

std::optional<long> IniDocument::GetInt(std::string_view section, std::string_view key) const {
  const IniEntry* e = FindEntry(section, key);
  if (e == nullptr) return std::nullopt;
  return ParseIniInt(e->text);
}

std::optional<std::string> IniDocument::GetString(std::string_view section,
                                                  std::string_view key) const {
  const IniEntry* e = FindEntry(section, key);
  if (e == nullptr) return std::nullopt;
  // Hand-edited bare values are decoded too: the reader treats every string value alike.
  return UnescapeIniString(e->text);
}

}  // namespace kvor::settings
