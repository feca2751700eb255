#include "calib/calib_file.h"

#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "settings/safe_file.h"
#include "wire/sensor_identity.h"
#include "wire/words.h"

namespace kvor::calib {

namespace {

constexpr std::string_view kHeaderSection = "[HEADER]";
constexpr std::string_view kTableSection = "[XFLASH]";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The bare list's values are stored with this added, modulo 2^16.
constexpr std::int64_t kBareListBias = 32767;

// No number we accept needs more characters than this; a longer item is not read further.
constexpr std::size_t kMaxItem = 24;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct Item {
  std::string_view text;  // at most kMaxItem characters
  bool cut = false;       // the item goes on beyond `text`
};

// The file's items, one after the other.
class ItemReader {
 public:
  explicit ItemReader(std::streambuf* in) : in_(in) {}

  // The next item, or nothing at the end of the file. An item longer than kMaxItem comes back
  // cut, with its rest still unread: SkipRest passes over it when the caller needs only its
  // beginning, and no caller needs more.
  std::optional<Item> Next() {
    int c = in_->sgetc();
    while (c != Eof() && IsSpace(c)) c = in_->snextc();
    if (c == Eof()) return std::nullopt;
    std::size_t size = 0;
    std::size_t skip = 0;
    while (c != Eof() && !IsSpace(c) && size - skip < kMaxItem) {
      buffer_[size++] = static_cast<char>(c);
      c = in_->snextc();
      if (first_ && size == kByteOrderMark.size() &&
          std::string_view(buffer_.data(), size) == kByteOrderMark) {
        skip = size;
      }
    }
    first_ = false;
    if (size == skip) return Next();  // a byte-order mark on its own
    return Item{std::string_view(buffer_.data() + skip, size - skip), c != Eof() && !IsSpace(c)};
  }

  // Passes over what is left of the item Next returned.
  void SkipRest() {
    int c = in_->sgetc();
    while (c != Eof() && !IsSpace(c)) c = in_->snextc();
  }

 private:
  static int Eof() { return std::char_traits<char>::eof(); }

  std::streambuf* in_;
  std::array<char, kMaxItem + 3> buffer_{};  // room for a byte-order mark in front
  bool first_ = true;
};

// A decimal integer in [min, max] that makes up the whole item: an optional sign and digits.
std::optional<std::int64_t> IntegerIn(const Item& item, std::int64_t min, std::int64_t max) {
  if (item.cut) return std::nullopt;
  std::string_view text = item.text;
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// True when the item begins with `section`; the rest of it is passed over.
bool SectionItem(ItemReader& items, std::string_view section) {
  const auto item = items.Next();
  if (!item || !item->text.starts_with(section)) return false;
  items.SkipRest();
  return true;
}

CalibFile Rejected(CalibFileFault fault, std::size_t at = 0) {
  CalibFile file;
  file.fault = fault;
  file.at = at;
  return file;
}

struct HeaderField {
  std::int64_t min;
  std::int64_t max;
};
constexpr HeaderField kWord{0, std::numeric_limits<std::uint16_t>::max()};
constexpr HeaderField kMicrometres{std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
// info0, info1, span, start, info2, info3.
constexpr std::array<HeaderField, kHeaderValues> kHeaderFields = {kWord,        kWord, kMicrometres,
                                                                  kMicrometres, kWord, kWord};

std::optional<CalibHeader> ReadHeader(ItemReader& items, std::size_t& failedLine) {
  std::array<std::int64_t, kHeaderValues> v{};
  for (int i = 0; i < kHeaderValues; ++i) {
    failedLine = static_cast<std::size_t>(i) + 1;
    // The name says what the value is for the reader of the file; the order says it for us.
    if (!items.Next()) return std::nullopt;
    items.SkipRest();
    const auto item = items.Next();
    const auto value =
        item ? IntegerIn(*item, kHeaderFields[i].min, kHeaderFields[i].max) : std::nullopt;
    if (!value) return std::nullopt;
    v[i] = *value;
  }
  return CalibHeader{static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                     static_cast<std::int32_t>(v[2]),  static_cast<std::int32_t>(v[3]),
                     static_cast<std::uint16_t>(v[4]), static_cast<std::uint16_t>(v[5])};
}

// Reads `file.count` values into the table; min..max is the accepted range, `bias` is added
// (modulo 2^16) to make the word.
void ReadTable(ItemReader& items, std::int64_t min, std::int64_t max, std::int64_t bias,
               CalibFile& file) {
  for (std::size_t i = 0; i < file.count; ++i) {
    const auto item = items.Next();
    if (!item) {
      file.fault = CalibFileFault::TooFewValues;
      file.at = i + 1;
      return;
    }
    const auto value = IntegerIn(*item, min, max);
    if (!value) {
      file.fault = CalibFileFault::BadTableValue;
      file.at = i + 1;
      return;
    }
    // Unsigned, so that a value near the 64-bit limits wraps instead of overflowing.
    const std::uint64_t word =
        static_cast<std::uint64_t>(*value) + static_cast<std::uint64_t>(bias);
    file.table[i] = static_cast<std::uint16_t>(word & 0xFFFF);
  }
}

}  // namespace

CalibFileForm FormFor(wire::CalibForm calib) {
  return calib == wire::CalibForm::RangeBlock ? CalibFileForm::Sections : CalibFileForm::BareList;
}

CalibFile ReadCalibFile(std::istream& in, CalibFileForm form) {
  if (!in || in.rdbuf() == nullptr) return Rejected(CalibFileFault::CannotOpen);
  ItemReader items(in.rdbuf());
  CalibFile file;

  if (form == CalibFileForm::BareList) {
    file.count = kTableWords;
    ReadTable(items, std::numeric_limits<std::int64_t>::min(),
              std::numeric_limits<std::int64_t>::max(), kBareListBias, file);
    return file;
  }

  if (!SectionItem(items, kHeaderSection)) return Rejected(CalibFileFault::NoHeaderSection);
  std::size_t failedLine = 0;
  const auto header = ReadHeader(items, failedLine);
  if (!header) return Rejected(CalibFileFault::BadHeaderValue, failedLine);
  if (!SectionItem(items, kTableSection)) return Rejected(CalibFileFault::NoTableSection);
  file.header = *header;
  file.count = header->info3 == kShortTableWords ? kShortTableWords : kTableWords;
  ReadTable(items, 0, 65535, 0, file);
  return file;
}

CalibFile ReadCalibFile(const std::filesystem::path& path, CalibFileForm form) {
  settings::FileRead read = settings::ReadFileSafely(path, kCalibFileLimit);
  if (read.error == settings::FileFault::TooLarge) return Rejected(CalibFileFault::TooLarge);
  if (read.error) {
    CalibFile file = Rejected(CalibFileFault::CannotOpen);
    file.readError = read.error;
    return file;
  }
  std::istringstream in(std::move(read.bytes));
  return ReadCalibFile(in, form);
}

std::string RejectionText(const CalibFile& file) {
  const std::string at = std::to_string(file.at);
  switch (file.fault) {
    case CalibFileFault::None:
      return {};
    case CalibFileFault::CannotOpen:
      if (file.readError && !file.readError.message().empty()) {
        return "Calib.-file cannot be read: " + file.readError.message() + "!";
      }
      return "Calib.-file cannot be read!";
    case CalibFileFault::TooLarge:
      return "Calib.-file too large: over " + settings::SizeText(kCalibFileLimit) + "!";
    case CalibFileFault::NoHeaderSection:
      return "Calib.-file: no [HEADER] at its start!";
    case CalibFileFault::BadHeaderValue:
      return "Calib.-file: header line " + at + " has no valid value!";
    case CalibFileFault::NoTableSection:
      return "Calib.-file: no [XFLASH] after the header!";
    case CalibFileFault::BadTableValue:
      return "Calib.-file: table value " + at + " is not valid!";
    case CalibFileFault::TooFewValues:
      return "Calib.-file: " + std::to_string(file.at - 1) + " of " + std::to_string(file.count) +
             " values only!";
  }
  return {};
}

void PutHeader(const CalibHeader& header, InfoBlock& info) {
  info[0] = header.info0;
  info[1] = header.info1;
  info[2] = header.info2;
  info[3] = header.info3;
  info[kSpanWord] = wire::LowWord(header.spanUm);
  info[kSpanWord + 1] = wire::HighWord(header.spanUm);
  info[kStartWord] = wire::LowWord(header.startUm);
  info[kStartWord + 1] = wire::HighWord(header.startUm);
}

}  // namespace kvor::calib
