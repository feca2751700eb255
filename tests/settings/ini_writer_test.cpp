#include "settings/ini_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "settings/ini_document.h"
#include "settings/ini_reader.h"

namespace kvor::settings {
namespace {

TEST(IniWriter, WritesSectionsAndKeysInPutOrderWithCrLfAndABlankLineAfterEverySection) {
  IniDocument doc;
  doc.PutInt("CONNECTION", "COM Port", 3);
  doc.PutInt("CONNECTION", "BAUDRATE", 1);
  doc.PutString("CONNECTION", "IP History 0", "192.168.100.3");
  doc.PutString("CONNECTION", "IP History 9", "");
  doc.PutInt("APPLICATION", "Panel pos. x", -8);
  doc.PutInt("HARDWAREINFO", "Hardware-Type", 0);
  doc.PutInt("APPLICATION", "Panel pos. y", 2147483647);  // joins its earlier section
  doc.PutInt("HARDWAREINFO", "Min", std::numeric_limits<std::int32_t>::min());

  EXPECT_EQ(FormatIni(doc),
            "[CONNECTION]\r\n"
            "COM Port = 3\r\n"
            "BAUDRATE = 1\r\n"
            "IP History 0 = \"192.168.100.3\"\r\n"
            "IP History 9 = \"\"\r\n"
            "\r\n"
            "[APPLICATION]\r\n"
            "Panel pos. x = -8\r\n"
            "Panel pos. y = 2147483647\r\n"
            "\r\n"
            "[HARDWAREINFO]\r\n"
            "Hardware-Type = 0\r\n"
            "Min = -2147483648\r\n"
            "\r\n");
}

TEST(IniWriter, EmptyDocumentIsEmptyTextAndAnEmptySectionStillGetsItsBlankLine) {
  IniDocument doc;
  EXPECT_EQ(FormatIni(doc), "");
  doc.sections.push_back({"PARA0", {}});
  EXPECT_EQ(FormatIni(doc), "[PARA0]\r\n\r\n");
}

TEST(IniWriter, StringValuesAreQuotedWithTheirEscapes) {
  IniDocument doc;
  doc.PutString("S", "K", "a \"b\" C:\\x\t\r\n\x01\x7f");
  EXPECT_EQ(FormatIni(doc), "[S]\r\nK = \"a \\\"b\\\" C:\\\\x\\t\\r\\n\\x01\\x7f\"\r\n\r\n");
}

struct LongValueCase {
  const char* name;
  std::string value;
  std::string lines;  // the key lines the writer must produce
};

void PrintTo(const LongValueCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

class IniWriterLongValue : public testing::TestWithParam<LongValueCase> {};

TEST_P(IniWriterLongValue, GoesOnNumberedEightyCharacterLinesAndReadsBackWhole) {
  const LongValueCase& c = GetParam();
  IniDocument doc;
  doc.PutString("CONNECTION", "IP History 0", c.value);
  const std::string text = FormatIni(doc);
  EXPECT_EQ(text, "[CONNECTION]\r\n" + c.lines + "\r\n");
  EXPECT_EQ(ParseIni(text).GetString("CONNECTION", "IP History 0"), c.value);
}

const std::string k80(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriterLongValue,
    testing::Values(
        LongValueCase{"Exactly80StaysOnOneLine", k80, "IP History 0 = " + Quoted(k80) + "\r\n"},
        LongValueCase{"Of81TakesTwoLines", k80 + "b",
                      "IP History 0 Line0001 = " + Quoted(k80) + "\r\n" +
                          "IP History 0 Line0002 = \"b\"\r\n"},
        LongValueCase{"Of98Gives80And18", std::string(98, 'c'),
                      "IP History 0 Line0001 = " + Quoted(std::string(80, 'c')) + "\r\n" +
                          "IP History 0 Line0002 = " + Quoted(std::string(18, 'c')) + "\r\n"},
        LongValueCase{"Of120Gives80And40", std::string(120, 'd'),
                      "IP History 0 Line0001 = " + Quoted(std::string(80, 'd')) + "\r\n" +
                          "IP History 0 Line0002 = " + Quoted(std::string(40, 'd')) + "\r\n"},
        LongValueCase{"Of241TakesFourLines", std::string(241, 'e'),
                      "IP History 0 Line0001 = " + Quoted(std::string(80, 'e')) + "\r\n" +
                          "IP History 0 Line0002 = " + Quoted(std::string(80, 'e')) + "\r\n" +
                          "IP History 0 Line0003 = " + Quoted(std::string(80, 'e')) + "\r\n" +
                          "IP History 0 Line0004 = \"e\"\r\n"},
        // 79 characters and a quote escape to 81: the length counts escaped text, and the cut
        // falls between the backslash and the quote.
        LongValueCase{"CountsEscapedTextAndMayCutAnEscape", std::string(79, 'f') + "\"",
                      "IP History 0 Line0001 = " + Quoted(std::string(79, 'f') + "\\") + "\r\n" +
                          "IP History 0 Line0002 = \"\"\"\r\n"}),
    [](const testing::TestParamInfo<LongValueCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kvor::settings
