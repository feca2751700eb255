#include "settings/ini_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_writer.h"

namespace kvor::settings {
namespace {

std::vector<std::string> SectionNames(const IniDocument& doc) {
  std::vector<std::string> names;
  for (const auto& s : doc.sections) names.push_back(s.name);
  return names;
}

std::vector<std::string> KeysOf(const IniDocument& doc, const char* section) {
  std::vector<std::string> keys;
  if (const IniSection* s = doc.FindSection(section)) {
    for (const auto& e : s->entries) keys.push_back(e.key);
  }
  return keys;
}

TEST(IniReader, ReadsTheSameWhateverTheLineEnds) {
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
  for (const char* eol : ends) {
    std::string text;
    for (const char* line : {"[CONNECTION]", "COM Port = 3", "IP History 0 = \"10.0.0.1\"", "",
                             "[HARDWAREINFO]", "Hardware-Type = 2"}) {
      text += line;
      text += eol;
    }
    text.resize(text.size() - std::string_view(eol).size());  // the last line need not end
    const IniDocument doc = ParseIni(text);
    SCOPED_TRACE(testing::PrintToString(std::string(eol)));
    EXPECT_EQ(SectionNames(doc), (std::vector<std::string>{"CONNECTION", "HARDWAREINFO"}));
    EXPECT_EQ(KeysOf(doc, "CONNECTION"), (std::vector<std::string>{"COM Port", "IP History 0"}));
    EXPECT_EQ(doc.GetInt("CONNECTION", "COM Port"), 3);
    EXPECT_EQ(doc.GetString("CONNECTION", "IP History 0"), "10.0.0.1");
    EXPECT_EQ(doc.GetInt("HARDWAREINFO", "Hardware-Type"), 2);
  }
  const IniDocument mixed = ParseIni("[S]\r\na = 1\nb = 2\rc = 3\n\r\r\nd = 4");
  EXPECT_EQ(KeysOf(mixed, "S"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(IniReader, LooksUpSectionsAndKeysWithoutCaseOrSurroundingBlanks) {
  const IniDocument doc = ParseIni("  [ connection ]  \n  baudrate\t=\t4  \nCOM port=7\n");
  EXPECT_EQ(doc.GetInt("CONNECTION", "BAUDRATE"), 4);
  EXPECT_EQ(doc.GetInt("Connection", "Baudrate"), 4);
  EXPECT_EQ(doc.GetInt(" CONNECTION ", " COM Port "), 7);
  EXPECT_EQ(doc.GetInt("CONNECTION", "COM  Port"), std::nullopt);  // inner blanks do count
}

TEST(IniReader, CommentsBlankAndMalformedLinesCarryNoValue) {
  const IniDocument doc = ParseIni(
      "orphan = 1\n"  // before any section
      "[A]\n"
      "; x = 2\n"
      "  \t ;y = 3\n"
      " \t \n"
      "no equals sign\n"
      " = 4\n"
      "empty =   \n"
      "k = a=b\n"
      "[]\n"
      "[  ]\n"
      "[B] trailing\n"  // not a header: what follows stays in A
      "after = 5\n"
      "[C\n"
      "after2 = 6\n"
      "[D]  \t\n"
      "d = 7\n");
  EXPECT_EQ(SectionNames(doc), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(KeysOf(doc, "A"), (std::vector<std::string>{"k", "after", "after2"}));
  EXPECT_EQ(doc.GetString("A", "k"), "a=b");
  EXPECT_EQ(doc.GetInt("D", "d"), 7);
}

TEST(IniReader, RepeatedKeysKeepTheFirstValueAndARepeatedSectionContinuesTheFirst) {
  const IniDocument doc = ParseIni("[S]\na = 1\nA = 2\n[T]\nb = 3\n[s]\na = 9\nc = 4\n");
  EXPECT_EQ(SectionNames(doc), (std::vector<std::string>{"S", "T"}));
  EXPECT_EQ(doc.GetInt("S", "a"), 1);
  EXPECT_EQ(doc.GetInt("S", "c"), 4);
}

struct ValueCase {
  const char* value;  // as it stands after "k = "
  std::optional<std::string> asString;
  std::optional<long> asInt;
};

TEST(IniReader, ValuesLoseOneEnclosingPairOfQuotesAndBadIntegersReadAsMissing) {
  const ValueCase cases[] = {
      {"\"abc\"", "abc", std::nullopt},
      {"\"\"", "", std::nullopt},
      {"\"", "\"", std::nullopt},
      {"abc", "abc", std::nullopt},
      {"\"abc", "\"abc", std::nullopt},
      {"\" padded \"", " padded ", std::nullopt},
      {"\"a\"b\"", "a\"b", std::nullopt},
      {"\"tab\\there\"", "tab\there", std::nullopt},
      {"C:\\\\dir", "C:\\dir", std::nullopt},  // bare values decode escapes too
      {"42", "42", 42},
      {"-42", "-42", -42},
      {"+0042", "+0042", 42},
      {"\" 7 \"", " 7 ", 7},
      {"\"   \"", "   ", std::nullopt},
      {"65540", "65540", 65540},
      {"2147483648", "2147483648", std::nullopt},
      {"5x", "5x", std::nullopt},
      {"1e3", "1e3", std::nullopt},
  };
  for (const auto& c : cases) {
    const IniDocument doc = ParseIni(std::string("[S]\r\nk = ") + c.value + "\r\n");
    EXPECT_EQ(doc.GetString("S", "k"), c.asString) << c.value;
    EXPECT_EQ(doc.GetInt("S", "k"), c.asInt) << c.value;
  }
  const IniDocument doc = ParseIni("[S]\r\nk = 1\r\n");
  EXPECT_EQ(doc.GetInt("S", "missing"), std::nullopt);
  EXPECT_EQ(doc.GetInt("T", "k"), std::nullopt);
  EXPECT_EQ(doc.GetString("S", "missing"), std::nullopt);
}

struct JoinCase {
  const char* name;
  const char* body;  // the lines of section [S]
  std::optional<std::string> k;
  std::vector<std::string> keys;  // what the section holds after reading
};

void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << c.name;
}

class IniReaderContinuation : public testing::TestWithParam<JoinCase> {};

TEST_P(IniReaderContinuation, JoinsCountedPiecesUnderThePlainKey) {
  const JoinCase& c = GetParam();
  const IniDocument doc = ParseIni(std::string("[S]\n") + c.body);
  EXPECT_EQ(doc.GetString("S", "k"), c.k);
  EXPECT_EQ(KeysOf(doc, "S"), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReaderContinuation,
    testing::Values(
        JoinCase{"QuotedPiecesEachLoseTheirQuotes",
                 "k Line0001 = \"ab\"\nk Line0002 = \"cd\"\n",
                 "abcd",
                 {"k"}},
        JoinCase{"CounterInAnyCaseAndPadding",
                 "K line1 = x\nk LINE02 = y\nk Line003 = z\n",
                 "xyz",
                 {"K"}},
        JoinCase{
            "EscapeCutBetweenPieces", "k Line0001 = \"a\\\"\nk Line0002 = \"\"\"\n", "a\"", {"k"}},
        JoinCase{"StopsAtAGap", "k Line1 = a\nk Line3 = c\n", "a", {"k", "k Line3"}},
        JoinCase{"MustStartAtOne", "k Line2 = b\n", std::nullopt, {"k Line2"}},
        JoinCase{"PiecesNeedNotBeAdjacent",
                 "k Line2 = b\nother = 1\nk Line1 = a\n",
                 "ab",
                 {"other", "k"}},
        JoinCase{"PlainKeyBeforePiecesCounts", "k = plain\nk Line1 = a\n", "plain", {"k", "k"}},
        JoinCase{"TwoRunsOfOneKeyTakeThePiecesInFileOrder",
                 "k Line1 = a\nk Line1 = c\nK LINE2 = b\nk Line2 = d\nk Line2 = e\n",
                 "ab",
                 {"k", "k", "k Line2"}},
        JoinCase{"NoBlankBeforeLineIsAnOrdinaryKey", "kLine1 = a\n", std::nullopt, {"kLine1"}},
        JoinCase{"LineWithoutABaseKeyIsAnOrdinaryKey", "Line1 = a\n", std::nullopt, {"Line1"}}),
    [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

// A damaged or foreign file may hold any number of pieces or sections. Reading must stay
// proportional to the file's size, or the start would hang on such a file: a reader that searches
// the pieces or sections read so far for each new line runs into this test's time-out.
TEST(IniReader, ReadsTwoHundredThousandPiecesAndSectionsInOrder) {
  constexpr int kCount = 200000;
  std::string text = "[S]\n";
  std::string expected;
  for (int i = 1; i <= kCount; ++i) {
    const char piece = static_cast<char>('a' + i % 26);
    text += "k Line" + std::to_string(i) + " = \"" + piece + "\"\n";
    expected += piece;
  }
  for (int i = 0; i < kCount; ++i) {
    text += "[T" + std::to_string(i) + "]\nn = " + std::to_string(i) + "\n[s]\nk Line1 = x\n";
  }
  const IniDocument doc = ParseIni(text);
  ASSERT_EQ(doc.sections.size(), static_cast<std::size_t>(kCount + 1));
  EXPECT_EQ(doc.GetString("S", "k"), expected);
  EXPECT_EQ(KeysOf(doc, "S").size(), static_cast<std::size_t>(kCount + 1));
  EXPECT_EQ(doc.GetInt("T0", "n"), 0);
  EXPECT_EQ(doc.GetInt("t199999", "n"), 199999);
}

TEST(IniReader, SkipsAUtf8ByteOrderMark) {
  EXPECT_EQ(ParseIni("\xEF\xBB\xBF[S]\r\nk = 1\r\n").GetInt("S", "k"), 1);
}

TEST(IniReader, WritingWhatWasReadGivesTheSameBytes) {
  IniDocument doc;
  doc.PutInt("A", "n", -17);
  doc.PutString("A", "s", "quote \" backslash \\ tab \t bell \x07");
  doc.PutString("A", "long", std::string(150, 'z') + "\"\\");
  doc.PutString("B", "empty", "");
  const std::string text = FormatIni(doc);
  EXPECT_EQ(FormatIni(ParseIni(text)), text);
}

}  // namespace
}  // namespace kvor::settings
