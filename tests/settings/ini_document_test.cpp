#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings/ini_writer.h"

namespace kvor::settings {

namespace {

TEST(IniDocument, PutReplacesAnExistingKeyInPlaceWhateverItsCase) {
  IniDocument doc;
  doc.PutInt("A", "x", 1);
  doc.PutInt("A", "y", 2);
  doc.PutString("a", "X", "three");
  doc.PutInt("A", "Y", 4);
  EXPECT_EQ(FormatIni(doc), "[A]\r\nx = \"three\"\r\ny = 4\r\n\r\n");
  EXPECT_EQ(doc.GetString("A", "x"), "three");
  EXPECT_EQ(doc.GetInt("A", "x"), std::nullopt);
}

TEST(IniDocument, KeepsSectionsAndKeysInPutOrderRatherThanSorted) {
  IniDocument doc;
  doc.PutInt("Z", "b", 1);
  doc.PutInt("M", "z", 2);
  doc.PutInt("Z", "a", 3);
  EXPECT_EQ(FormatIni(doc), "[Z]\r\nb = 1\r\na = 3\r\n\r\n[M]\r\nz = 2\r\n\r\n");
}

TEST(IniDocument, AnEmptyStringIsPresentButAnAbsentKeyIsNot) {
  IniDocument doc;
  doc.PutString("S", "empty", "");
  EXPECT_TRUE(doc.Has("S", "empty"));
  EXPECT_EQ(doc.GetString("S", "empty"), "");
  EXPECT_EQ(doc.GetInt("S", "empty"), std::nullopt);
  EXPECT_FALSE(doc.Has("S", "other"));
  EXPECT_EQ(doc.GetString("S", "other"), std::nullopt);
  EXPECT_EQ(doc.GetString("T", "empty"), std::nullopt);
}

TEST(IniDocument, StringsComeBackUnchangedThroughTheirStoredForm) {
  IniDocument doc;
  const std::string tricky = "a\"b\\c\td\ne\rf\x01g";
  doc.PutString("S", "k", tricky);
  EXPECT_EQ(doc.GetString("S", "k"), tricky);
}

}  // namespace
}  // namespace kvor::settings
