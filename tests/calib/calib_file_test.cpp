// Calibration files of both forms, accepted and rejected, read from small files on disk.
#include "calib/calib_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "calib/calib_files.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor::calib {
namespace {

using test::List;
using test::Sectioned;
using test::Values;
using Fault = CalibFileFault;

// The values stand in the order of the file's lines: the first two information words, span, start,
// the third information word, table size. An index into this list is one less than the position a
// rejection reports.
const std::vector<std::string> kHeader = {"7", "2411", "30000", "-500", "3", "2048"};
const std::vector<std::string> kHeader1024 = {"7", "2411", "30000", "-500", "3", "1024"};

// Copies kHeader and replaces one value, counting from zero: HeaderWith(2, "30mm") spoils the
// span, and its case expects the fault at 3.
std::vector<std::string> HeaderWith(std::size_t line, std::string value) {
  auto h = kHeader;
  h[line] = std::move(value);
  return h;
}

// The modulus never takes effect within a 2048-word table, as the last word is 2047 * 31 = 63457.
// Each word is therefore different, and a shifted or skipped value shows up.
std::int64_t Rising(std::size_t i) {
  return static_cast<std::int64_t>(i) * 31 % 65536;
}
// The same words as a bare list spells them.
std::int64_t RisingBare(std::size_t i) {
  // Undoes the reader's mapping (v + 32767) mod 65536: word 0 is spelled -32767 and word 63457 is
  // spelled 30690.
  return Rising(i) - 32767;
}

// One text, the form it is read as, and the expected result. A rejection is checked by fault and
// position, an acceptance by count and sample words, so each row fills in just the fields its
// outcome uses.
struct Case {
  const char* name;
  CalibFileForm form;
  std::string text;
  Fault fault;
  // Counts from one, over header lines or table values. For too few values it is the first one
  // missing, so 2047 values give 2048; for a missing section it stays 0.
  std::size_t at = 0;                                             // for a rejection
  std::size_t count = 0;                                          // for an acceptance: values read
  std::vector<std::pair<std::size_t, std::uint16_t>> words = {};  // table words to check
};

std::vector<Case> Cases() {
  using F = CalibFileForm;
  const auto bare = [](std::vector<std::int64_t> v) { return List(v); };
  // The filler 1 is stored as 32768, which is what word 2047 is checked for. The first four
  // entries cover zero and both ends of the range that maps without wrapping: -32767 becomes 0 and
  // 32768 becomes 65535.
  auto mapped = Values(2048, [](std::size_t) { return 1; });
  mapped[0] = 0;
  mapped[1] = 32768;
  mapped[2] = -32767;
  mapped[3] = 32767;
  // Outside -32767..32768 a value wraps onto the words like any other.
  auto wrapped = mapped;
  // One below the range: -32768 + 32767 = -1, which wraps to 65535. Likewise 100000 gives 132767 -
  // 2 * 65536 = 1695.
  wrapped[5] = -32768;
  wrapped[6] = 100000;
  wrapped[7] = -100000;
  // Adding 32767 to this value overflows a signed 64-bit integer, so the reader has to reduce it
  // without that sum. Its low 16 bits are 65535, and 65535 + 32767 wraps to 32766.
  wrapped[8] = std::numeric_limits<std::int64_t>::max();
  wrapped[9] = std::numeric_limits<std::int64_t>::min();
  wrapped[700] = 32769;
  // Puts the largest word a sectioned file may hold at index 9. The next two tables go one step
  // outside the range 0..65535, at index 9 and at the last index, so their faults are expected at
  // 10 and 2048.
  auto wideTable = Values(2048, Rising);
  wideTable[9] = 65535;
  auto negative = Values(2048, Rising);
  negative[9] = -1;
  auto over = Values(2048, Rising);
  over[2047] = 65536;
  // The form is given by the row, not detected from the text, so the same empty text expects a
  // different fault under each form. Texts with zero bytes pass their length explicitly, because a
  // plain literal would end at the first zero.
  return {
      // The older form: a bare list of 2048 values v, stored as (v + 32767) mod 65536.
      {"bare list maps its values",
       F::BareList,
       bare(mapped),
       Fault::None,
       0,
       2048,
       {{0, 32767}, {1, 65535}, {2, 0}, {3, 65534}, {2047, 32768}}},
      {"bare list ignores what follows value 2048",
       F::BareList,
       bare(Values(2048, [](std::size_t) { return 5; })) + "junk , 1.5 [HEADER]\n",
       Fault::None,
       0,
       2048,
       {{2047, 32772}}},
      {"bare list with blanks, tabs, signs and a byte-order mark",
       F::BareList,
       "\xEF\xBB\xBF+1\t-1  0\n\n" + bare(Values(2045, [](std::size_t) { return 0; })),
       Fault::None,
       0,
       2048,
       {{0, 32768}, {1, 32766}, {2, 32767}}},
      {"bare list of 2047 values", F::BareList, bare(Values(2047, RisingBare)), Fault::TooFewValues,
       2048},
      {"bare list values outside -32767..32768 wrap",
       F::BareList,
       bare(wrapped),
       Fault::None,
       0,
       2048,
       {{5, 65535}, {6, 1695}, {7, 63839}, {8, 32766}, {9, 32767}, {700, 0}}},
      {"bare list value beyond 64 bits", F::BareList, "1 2 3 9223372036854775808 5\n",
       Fault::BadTableValue, 4},
      {"empty file", F::BareList, "", Fault::TooFewValues, 1},
      {"only white space", F::BareList, " \r\n\t\n", Fault::TooFewValues, 1},
      {"binary file", F::BareList,
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       Fault::BadTableValue, 1},
      {"comma separated", F::BareList, "1,2,3\n", Fault::BadTableValue, 1},
      {"decimal comma or point", F::BareList, "12.5 3\n", Fault::BadTableValue, 1},
      {"signs twice", F::BareList, "+-5\n", Fault::BadTableValue, 1},
      {"trailing letters", F::BareList, "5x\n", Fault::BadTableValue, 1},
      {"a number too long to be one", F::BareList, std::string(40, '0') + "1\n",
       Fault::BadTableValue, 1},
      {"a sectioned file before any sensor is identified", F::BareList,
       Sectioned(kHeader, Values(2048, Rising)), Fault::BadTableValue, 1},

      // The sectioned form.
      {"sectioned file of 2048 values",
       F::Sections,
       Sectioned(kHeader, wideTable),
       Fault::None,
       0,
       2048,
       {{0, 0}, {1, 31}, {9, 65535}, {2047, 2047 * 31 % 65536}}},
      {"sectioned file of 1024 values",
       F::Sections,
       Sectioned(kHeader1024, Values(1024, Rising)),
       Fault::None,
       0,
       1024,
       {{1023, 1023 * 31}}},
      {"section words that go on", F::Sections,
       Sectioned(kHeader, Values(2048, Rising), {"[HEADER]-V2", "[XFLASH]xyz"}), Fault::None, 0,
       2048},
      {"table size other than 1024 means 2048", F::Sections,
       Sectioned(HeaderWith(5, "1000"), Values(1024, Rising)), Fault::TooFewValues, 1025},
      {"1000 values where 1024 are declared", F::Sections,
       Sectioned(kHeader1024, Values(1000, Rising)), Fault::TooFewValues, 1001},
      {"no [HEADER]", F::Sections, Sectioned(kHeader, Values(2048, Rising), {.header = "HEADER"}),
       Fault::NoHeaderSection},
      {"empty file", F::Sections, "", Fault::NoHeaderSection},
      {"binary file", F::Sections, std::string("\0\0\0\x01\xFF", 5), Fault::NoHeaderSection},
      {"header value no number", F::Sections,
       Sectioned(HeaderWith(2, "30mm"), Values(2048, Rising)), Fault::BadHeaderValue, 3},
      {"information word above 65535", F::Sections,
       Sectioned(HeaderWith(0, "65536"), Values(2048, Rising)), Fault::BadHeaderValue, 1},
      {"negative information word", F::Sections,
       Sectioned(HeaderWith(4, "-1"), Values(2048, Rising)), Fault::BadHeaderValue, 5},
      {"span beyond 32 bits", F::Sections,
       Sectioned(HeaderWith(2, "2147483648"), Values(2048, Rising)), Fault::BadHeaderValue, 3},
      {"start at the 32-bit minimum", F::Sections,
       Sectioned(HeaderWith(3, "-2147483648"), Values(2048, Rising)), Fault::None, 0, 2048},
      {"header cut short", F::Sections, "[HEADER]\nA\t1\nB\t2\n", Fault::BadHeaderValue, 3},
      {"name with a blank", F::Sections,
       Sectioned(kHeader, Values(2048, Rising), {.firstName = "CALIB INFO0"}),
       Fault::BadHeaderValue, 1},
      {"no [XFLASH]", F::Sections, Sectioned(kHeader, Values(2048, Rising), {.table = "[XFLASH"}),
       Fault::NoTableSection},
      {"negative table value", F::Sections, Sectioned(kHeader, negative), Fault::BadTableValue, 10},
      {"table value above 65535", F::Sections, Sectioned(kHeader, over), Fault::BadTableValue,
       2048},
  };
}

TEST(CalibFile, BothFormsAcceptWhatTheyShouldAndSayWhyTheyRejectTheRest) {
  const kvor::test::TempDir temp{"calib_file"};
  const auto dir = temp.path();
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The running number gives each case its own file. WriteText writes in binary mode, so line
    // ends and zero bytes reach the disk exactly as the row spells them.
    const auto path = test::WriteText(dir / ("case" + std::to_string(++n) + ".dat"), c.text);
    const CalibFile file = ReadCalibFile(path, c.form);
    EXPECT_EQ(file.fault, c.fault) << RejectionText(file);
    if (c.fault != Fault::None) {
      EXPECT_EQ(file.at, c.at);
      EXPECT_FALSE(RejectionText(file).empty());
      // Count and table words are only specified for accepted files.
      continue;
    }
    EXPECT_EQ(file.count, c.count);
    for (const auto& [index, word] : c.words) EXPECT_EQ(file.table[index], word) << index;
  }
}

// The block's order differs from the file's: the fifth line goes to word 2 and the sixth to word
// 3. Span and start lie beyond 16 bits here, so they come back right only if both halves of each
// pair are stored.
TEST(CalibFile, HeaderValuesGoToTheirWordsOfTheInformationBlock) {
  std::istringstream in(
      Sectioned({"65000", "2", "-70000", "123456", "0", "1024"}, Values(1024, Rising)));
  const CalibFile file = ReadCalibFile(in, CalibFileForm::Sections);
  ASSERT_TRUE(file.Accepted());
  InfoBlock info;
  // A pattern that no header value here produces, so the last loop can tell a word left alone from
  // one overwritten, even with zero.
  info.fill(0xAAAA);
  PutHeader(file.header, info);
  EXPECT_EQ(info[0], 65000);
  EXPECT_EQ(info[1], 2);
  EXPECT_EQ(info[2], 0);
  EXPECT_EQ(info[3], 1024);
  EXPECT_EQ(SpanUm(info), -70000);
  EXPECT_EQ(StartUm(info), 123456);
  for (std::size_t w : {4u, 5u, 6u, 7u, 8u, 9u, 14u}) EXPECT_EQ(info[w], 0xAAAA) << w;
}

// Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so a reader that
// did not check the kind of path first could hang here instead of failing.
TEST(CalibFile, ThereIsNoFileToReadAtAMissingPathAFolderAPipeOrADevice) {
  const kvor::test::TempDir temp{"calib_file"};
  const auto dir = temp.path();
  const std::filesystem::path fifo = dir / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::filesystem::path path;
    const char* why;
  } cases[] = {{dir / "missing.dat", "No such file"},
               {dir, "it is a folder, not a file"},
               {fifo, "it is a pipe (FIFO), not a file"},
               {"/dev/zero", "it is a device, not a file"}};
  for (const auto& c : cases) {
    for (const auto form : {CalibFileForm::BareList, CalibFileForm::Sections}) {
      const CalibFile file = ReadCalibFile(c.path, form);
      EXPECT_EQ(file.fault, Fault::CannotOpen) << c.path;
      EXPECT_NE(RejectionText(file).find(c.why), std::string::npos) << RejectionText(file);
    }
  }
}

// A file far beyond any calibration file (100 MB of zeros, sparse: cheap to make) is turned
// away by its size, before it is read; within the limit, values enough accept a file whatever
// follows them, and its first item that does not fit rejects it.
TEST(CalibFile, AFileBeyondTheLimitIsRefusedAndWithinItReadOnlyAsFarAsItNeeds) {
  const kvor::test::TempDir temp{"calib_file"};
  const auto dir = temp.path();
  // The file starts with a complete, valid bare list, so for that form nothing but its size can be
  // the reason for the refusal.
  const auto huge = test::WriteText(dir / "huge.dat", List(Values(2048, RisingBare)));
  std::filesystem::resize_file(huge, 100u << 20);
  for (const auto form : {CalibFileForm::BareList, CalibFileForm::Sections}) {
    const CalibFile file = ReadCalibFile(huge, form);
    EXPECT_EQ(file.fault, Fault::TooLarge);
    EXPECT_NE(RejectionText(file).find("too large"), std::string::npos) << RejectionText(file);
  }

  const auto zeros = test::WriteText(dir / "zeros.dat", "");
  // Exactly the limit is still read: the faults expected below come from the content, not the
  // size. A zero byte is neither white space nor part of a number, so the bare list fails at its
  // first item.
  std::filesystem::resize_file(zeros, kCalibFileLimit);
  EXPECT_EQ(ReadCalibFile(zeros, CalibFileForm::BareList).fault, Fault::BadTableValue);
  EXPECT_EQ(ReadCalibFile(zeros, CalibFileForm::Sections).fault, Fault::NoHeaderSection);
  const auto values = test::WriteText(dir / "values.dat", List(Values(2048, RisingBare)));
  // Zero bytes now follow the 2048 values. List ends the last value with a line end, which keeps
  // it apart from them.
  std::filesystem::resize_file(values, kCalibFileLimit);
  const CalibFile file = ReadCalibFile(values, CalibFileForm::BareList);
  EXPECT_TRUE(file.Accepted());
  EXPECT_EQ(file.table[2047], Rising(2047));
}

TEST(CalibFile, TheFormFollowsTheSubVersion) {
  // Takes the same route from sub-version to profile to form for each value, leaving the other
  // identity fields at their defaults. 317 and 318 are the two sides of the switch.
  const auto formAt = [](std::uint16_t subVersion) {
    wire::SensorIdentity sensor;
    sensor.HardwareSubVersion = subVersion;
    return FormFor(wire::ProfileOf(sensor).calib);
  };
  EXPECT_EQ(formAt(0), CalibFileForm::BareList);
  EXPECT_EQ(formAt(317), CalibFileForm::BareList);
  EXPECT_EQ(formAt(318), CalibFileForm::Sections);
  EXPECT_EQ(formAt(400), CalibFileForm::Sections);
}

}  // namespace
}  // namespace kvor::calib
