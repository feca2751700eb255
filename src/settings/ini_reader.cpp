#include "settings/ini_reader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvor::settings {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineWord = " Line";

struct ContinuationKey {
  std::string_view base;  // the key the piece belongs to
  std::uint64_t counter = 0;
};

// "key Line0001" -> {"key", 1}; counter 0 for anything else.
ContinuationKey SplitContinuationKey(std::string_view key) {
  std::size_t digits_at = key.size();
  while (digits_at > 0 && key[digits_at - 1] >= '0' && key[digits_at - 1] <= '9') --digits_at;
  if (digits_at == key.size() || digits_at < kLineWord.size()) return {};
  const std::string_view word = key.substr(digits_at - kLineWord.size(), kLineWord.size());
  if (word.front() != ' ' || !SameIniName(word.substr(1), kLineWord.substr(1))) return {};
  const std::string_view base = TrimIniBlanks(key.substr(0, digits_at - kLineWord.size()));
  if (base.empty()) return {};
  std::uint64_t counter = 0;
  for (char c : key.substr(digits_at)) {
    counter = counter * 10 + static_cast<std::uint64_t>(c - '0');
    if (counter > UINT32_MAX) return {};  // more pieces than any file can hold
  }
  return {base, counter};
}

// A section name or key as SameIniName compares it: trimmed, ASCII letters in lower case.
std::string FoldedName(std::string_view name) {
  std::string folded(TrimIniBlanks(name));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Joins every run "key Line1", "key Line2", ... into one entry under "key", placed where its first
// piece stood. Pieces are found by key, not by position, and the run ends at the first missing
// counter; pieces not taken by a run stay as ordinary keys. Where a piece stands twice, runs take
// them in file order. The pieces are indexed by key first, so a file of many pieces costs no more
// than its length.
void JoinContinuations(IniSection& section) {
  std::vector<IniEntry>& entries = section.entries;
  const std::size_t n = entries.size();
  std::vector<ContinuationKey> parsed(n);
  for (std::size_t i = 0; i < n; ++i) parsed[i] = SplitContinuationKey(entries[i].key);

  struct Pieces {
    std::vector<std::size_t> at;  // entry indices, in file order
    std::size_t next = 0;         // the first not yet taken
  };
  std::map<std::pair<std::string, std::uint64_t>, Pieces> later;  // counters from 2 on
  std::vector<std::string> bases(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (parsed[i].counter == 0) continue;
    bases[i] = FoldedName(parsed[i].base);
    if (parsed[i].counter >= 2) later[{bases[i], parsed[i].counter}].at.push_back(i);
  }

  std::vector<bool> taken(n, false);
  std::vector<IniEntry> joined_at(n);  // the joined entry, at the index of its first piece
  std::vector<bool> is_head(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (parsed[i].counter != 1) continue;
    taken[i] = true;
    is_head[i] = true;
    IniEntry joined{std::string(parsed[i].base), entries[i].text, entries[i].quoted};
    for (std::uint64_t want = 2;; ++want) {
      auto it = later.find({bases[i], want});
      if (it == later.end() || it->second.next == it->second.at.size()) break;
      const std::size_t found = it->second.at[it->second.next++];
      taken[found] = true;
      joined.text += entries[found].text;
    }
    joined_at[i] = std::move(joined);
  }

  std::vector<IniEntry> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (is_head[i])
      out.push_back(std::move(joined_at[i]));
    else if (!taken[i])
      out.push_back(std::move(entries[i]));
  }
  entries = std::move(out);
}

// A value of two or more characters in double quotes loses them; the escapes inside stay encoded
// until the value is read as a string, so continuation pieces can be joined first.
IniEntry MakeEntry(std::string_view key, std::string_view value) {
  IniEntry e;
  e.key = std::string(key);
  e.quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  e.text = std::string(e.quoted ? value.substr(1, value.size() - 2) : value);
  return e;
}

}  // namespace

IniDocument ParseIni(std::string_view text) {
  IniDocument doc;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());

  // Sections by folded name: a repeated header finds its section without a search.
  std::map<std::string, std::size_t> section_at;
  IniSection* current = nullptr;
  // Splitting at every CR and every LF handles CR LF, LF CR, LF and CR alike: the empty lines it
  // adds between the two bytes of a pair are ignored anyway.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimIniBlanks(text.substr(start, end - start));
    start = end + 1;

    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      // Trimmed, so "only white space after the last ']'" means the line ends in ']'. A malformed
      // header is skipped and the keys after it stay in the section before.
      if (line.size() < 2 || line.back() != ']') continue;
      const std::string_view name = TrimIniBlanks(line.substr(1, line.size() - 2));
      if (name.empty()) continue;
      const auto [at, added] = section_at.try_emplace(FoldedName(name), doc.sections.size());
      if (added) doc.sections.emplace_back().name = std::string(name);
      current = &doc.sections[at->second];
      continue;
    }

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || current == nullptr) continue;
    const std::string_view key = TrimIniBlanks(line.substr(0, eq));
    const std::string_view value = TrimIniBlanks(line.substr(eq + 1));
    if (key.empty() || value.empty()) continue;
    current->entries.push_back(MakeEntry(key, value));
  }

  for (auto& s : doc.sections) JoinContinuations(s);
  return doc;
}

}  // namespace kvor::settings
