/*
 * Checks how a parameter set is written to a sectioned key and value text file and read back. A
 * test fills a ParameterState, lets WriteParameterFile produce the file or puts literal text
 * there, and compares the exact bytes or the state after ReadParameterFile. Reading changes only
 * fields of the requested layout whose key stands in its proper section with a readable number, so
 * the expected state is the starting state plus the listed changes. The result tells separately
 * whether the file could be read, how many fields it gave, their values as written and which
 * layout it belongs to.
 */
#include "params/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/parameter_names.h"
#include "support/temp_dir.h"

namespace kvor::params {
namespace {

namespace fs = std::filesystem;
using enum wire::Field;

constexpr wire::Layout kLayouts[] = {wire::Layout::A, wire::Layout::B, wire::Layout::C};

using FieldValues = std::vector<std::pair<wire::Field, std::int32_t>>;

// Every field of every layout gets its own value, far from the defaults: 16-bit fields near the
// top of the unsigned range, 32-bit fields negative, so sign and width mistakes show.
wire::ParameterState DistinctState() {
  wire::ParameterState state;
  for (wire::Layout layout : kLayouts) {
    int i = 0;
    for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
      // n differs for each field as long as a layout has at most 100 of them. An n of 105 would
      // give 65535 - 735 = 64800 in a 16-bit field and -(1000000 + 453705) = -1453705 in a 32-bit
      // one.
      const int n = static_cast<int>(layout) * 100 + i++;
      state.SetOf(layout).Set(fieldSpec.field,
                              fieldSpec.wide ? -(1000000 + n * 4321) : 65535 - n * 7);
    }
  }
  // The lowest 32-bit value has no positive counterpart, so a reader that parses the digits first
  // and negates them afterwards would fail on it.
  state.C.Set(UmOffset, std::numeric_limits<std::int32_t>::min());
  return state;
}

// Field by field, so a failure names the layout and the field.
void ExpectSameSets(const wire::ParameterState& actual, const wire::ParameterState& expected) {
  // Goes through all three layouts, so a change that strayed into a set the test did not address
  // shows up too.
  for (wire::Layout layout : kLayouts) {
    for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
      EXPECT_EQ(actual.SetOf(layout).Get(fieldSpec.field),
                expected.SetOf(layout).Get(fieldSpec.field))
          << "layout " << LayoutName(layout) << ", " << fieldSpec.key;
    }
  }
}

// The parameter file in a fresh folder per test.
class ParameterFileTest : public testing::Test {
 protected:
  std::string Slurp() const {
    // Binary, so that the CR LF line ends are compared byte for byte.
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The temporary stream is closed at the end of the statement, so the text is completely in the
  // file before a test reads it. Earlier content is replaced.
  void Put(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  // Must stay declared before file_, whose initialiser uses it; members are built in the order of
  // their declaration.
  test::TempDir dir_{"parameter_file"};
  fs::path file_ = dir_ / "K-VOR-PARA.ini";
};

// bytes is the whole file, with keys the case does not set appearing at their start-up values,
// such as Teach-Value = 512 in layout A.
struct GoldenCase {
  wire::Layout layout;
  FieldValues values;  // set on top of the start-up values
  std::string bytes;
};

// The exact bytes an operator's file holds, so files stay exchangeable with earlier releases.
TEST_F(ParameterFileTest, WritesEachLayoutsSectionsAndKeysInTheirFixedOrder) {
  // Each section ends with a blank line, the last one included. The zoom mode moves between
  // layouts: Analog-Out-Zoom in the second section for A, Analog-Zoom-Mode in the second section
  // for B, Analog-Out-Zoom in the first section for C. Negative numbers appear only in the 32-bit
  // um fields, and 65535 is the top of a 16-bit one.
  const GoldenCase cases[] = {
      {wire::Layout::A,
       {{Power, 65535}, {AnalogZoomMode, 5}, {Para10, 10}, {UmOffset, -1500}},
       "[PARA0]\r\n"
       "Power = 65535\r\n"
       "Power-Mode = 1\r\n"
       "Polarity = 1\r\n"
       "Eval-Mode = 1\r\n"
       "Eval-Begin = 1\r\n"
       "Eval-End = 1024\r\n"
       "Teach-Value = 512\r\n"
       "Upper-Tolerance = 100\r\n"
       "Lower-Tolerance = 100\r\n"
       "Average = 2\r\n"
       "Trigger-Mode = 0\r\n"
       "Analog-Out-Mode = 0\r\n"
       "CCD-OP-Mode = 0\r\n"
       "Hardware-Mode = 1\r\n"
       "Video-Threshold = 25\r\n"
       "\r\n"
       "[PARA1]\r\n"
       "Trigger-Threshold = 256\r\n"
       "RS-232-Mode = 0\r\n"
       "RS-232-Baudrate = 1\r\n"
       "Analog-Out-Zoom = 5\r\n"
       "Para4 = 0\r\n"
       "Para5 = 0\r\n"
       "Para6 = 0\r\n"
       "Para7 = 0\r\n"
       "Para8 = 0\r\n"
       "Para9 = 0\r\n"
       "Para10 = 10\r\n"
       "um-Slope = 1024\r\n"
       "um-Offset = -1500\r\n"
       "\r\n"},
      {wire::Layout::B,
       {{Power, 700},
        {PowerMode, 2},
        {Polarity, 0},
        {EvalMode, 3},
        {EvalBegin, 12},
        {EvalEnd, 4000},
        {Average, 16},
        {TriggerMode, 1},
        {UmTeach, -250000},
        {UmToleranceHigh, 2000000},
        {UmToleranceLow, 40000},
        {VideoThreshold, 30},
        {TriggerThreshold, 300},
        {Rs232Mode, 1},
        {Rs232Baudrate, 4},
        {AnalogZoomMode, 6},
        {AnalogOutMode, 2},
        {CcdOpMode, 1},
        {HardwareMode, 3},
        {Para7, 7},
        {Para8, 8},
        {Para9, 9},
        {Para10, 10},
        {Para11, 11},
        {Para12, 12},
        {Para13, 13},
        {Para14, 65535}},
       "[PARA0-M]\r\n"
       "Power = 700\r\n"
       "Power-Mode = 2\r\n"
       "Polarity = 0\r\n"
       "Eval-Mode = 3\r\n"
       "Eval-Begin = 12\r\n"
       "Eval-End = 4000\r\n"
       "Average = 16\r\n"
       "Trigger-Mode = 1\r\n"
       "um-Teach = -250000\r\n"
       "um-Tolerance-High = 2000000\r\n"
       "um-Tolerance-Low = 40000\r\n"
       "Video-Threshold = 30\r\n"
       "\r\n"
       "[PARA1-M]\r\n"
       "Trigger-Threshold = 300\r\n"
       "RS-232-Mode = 1\r\n"
       "RS-232-Baudrate = 4\r\n"
       "Analog-Zoom-Mode = 6\r\n"
       "Analog-Out-Mode = 2\r\n"
       "CCD-OP-Mode = 1\r\n"
       "Hardware-Mode = 3\r\n"
       "Para7 = 7\r\n"
       "Para8 = 8\r\n"
       "Para9 = 9\r\n"
       "Para10 = 10\r\n"
       "Para11 = 11\r\n"
       "Para12 = 12\r\n"
       "Para13 = 13\r\n"
       "Para14 = 65535\r\n"
       "\r\n"},
      {wire::Layout::C,
       {{AnalogZoomMode, 3},
        {IntegrationTime, 5000},
        {Para3, 33},
        {UmSlope, 2048},
        {UmOffset, -32768}},
       "[PARA0-KX]\r\n"
       "Power = 500\r\n"
       "Power-Mode = 1\r\n"
       "Polarity = 1\r\n"
       "Eval-Mode = 1\r\n"
       "Eval-Begin = 1\r\n"
       "Eval-End = 1024\r\n"
       "Teach-Value = 512\r\n"
       "Upper-Tolerance = 100\r\n"
       "Lower-Tolerance = 100\r\n"
       "Average = 2\r\n"
       "Trigger-Mode = 0\r\n"
       "Analog-Out-Mode = 0\r\n"
       "Analog-Out-Zoom = 3\r\n"
       "Video-Threshold = 25\r\n"
       "Integration-Time = 5000\r\n"
       "\r\n"
       "[PARA1-KX]\r\n"
       "Trigger-Threshold = 256\r\n"
       "RS-232-Mode = 0\r\n"
       "RS-232-Baudrate = 1\r\n"
       "Para3 = 33\r\n"
       "Para4 = 0\r\n"
       "Para5 = 0\r\n"
       "Para6 = 0\r\n"
       "Para7 = 0\r\n"
       "Para8 = 0\r\n"
       "Para9 = 0\r\n"
       "Para10 = 0\r\n"
       "um-Slope = 2048\r\n"
       "um-Offset = -32768\r\n"
       "\r\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE("layout " + LayoutName(c.layout));
    // A new state per case, so values set for one layout's case cannot end up in the next.
    wire::ParameterState state;
    for (const auto& [field, value] : c.values) state.SetOf(c.layout).Set(field, value);
    // An older file of another layout is replaced, not merged into.
    Put("[PARA0]\r\nPower = 1\r\n\r\n[PARA0-KX]\r\nPower = 1\r\n\r\n");
    // ASSERT, because after a failed write the comparison would only report the old text put there
    // above.
    ASSERT_TRUE(WriteParameterFile(state, c.layout, file_));
    EXPECT_EQ(Slurp(), c.bytes);
  }
}

TEST_F(ParameterFileTest, ReadsBackEveryFieldOfEachLayoutUnchanged) {
  const wire::ParameterState written = DistinctState();
  for (wire::Layout layout : kLayouts) {
    SCOPED_TRACE("layout " + LayoutName(layout));
    ASSERT_TRUE(WriteParameterFile(written, layout, file_));
    wire::ParameterState read;  // start-up values
    wire::ParameterState expected;
    // Only this layout's set is taken over, so expected describes a read that leaves the other two
    // sets alone.
    expected.SetOf(layout) = written.SetOf(layout);

    const ParameterFileResult result = ReadParameterFile(read, layout, file_);
    EXPECT_EQ(result.status, ParameterFileStatus::kRead);
    EXPECT_EQ(result.fieldsRead, static_cast<int>(wire::FieldsOf(layout).size()));
    EXPECT_EQ(result.values.size(), wire::FieldsOf(layout).size());
    EXPECT_EQ(result.fileLayout, layout);
    ExpectSameSets(read, expected);  // the other two sets keep their start-up values
    // Reading must leave the file as it was, and the file must hold just the text that
    // ParameterFileText gives for the same state.
    EXPECT_EQ(Slurp(), ParameterFileText(written, layout));
  }
}

// The file carries no layout marker: a file saved for one kind of sensor holds none of the
// sections another kind looks for, and loading it must not disturb that sensor's set.
TEST_F(ParameterFileTest, AFileOfAnotherLayoutChangesNothing) {
  const wire::ParameterState written = DistinctState();
  for (wire::Layout savedFor : kLayouts) {
    ASSERT_TRUE(WriteParameterFile(written, savedFor, file_));
    for (wire::Layout readFor : kLayouts) {
      if (readFor == savedFor) continue;
      SCOPED_TRACE("saved for " + LayoutName(savedFor) + ", read for " + LayoutName(readFor));
      // Start-up values differ from those DistinctState put into the file, so a single field taken
      // over by mistake breaks the equality below.
      wire::ParameterState state;
      const ParameterFileResult result = ReadParameterFile(state, readFor, file_);
      // kRead only says that the file could be read. That nothing in it suited the layout shows in
      // fieldsRead being 0, and fileLayout names the layout it does suit.
      EXPECT_EQ(result.status, ParameterFileStatus::kRead);
      EXPECT_EQ(result.fieldsRead, 0);
      EXPECT_EQ(result.fileLayout, savedFor) << "the file tells which sensor it is for";
      EXPECT_EQ(state, wire::ParameterState{});
    }
  }
}

struct ReadCase {
  const char* what;
  wire::Layout layout;
  std::string text;
  FieldValues changes;  // every field not listed must keep its value
};

TEST_F(ParameterFileTest, ReadsPresentReadableKeysAndKeepsEveryOtherField) {
  // A 16-bit field takes the value modulo 65536: 66136 - 65536 = 600, and -1 becomes 65535. A
  // 32-bit field refuses what does not fit, so 2147483648, one above the maximum, is ignored. A
  // number has to be readable as a whole: 1.5 is not cut to 1, nor 12 34 to 12. Names match in any
  // case, with blanks around them.
  const ReadCase cases[] = {
      {"only one key present",
       wire::Layout::A,
       "[PARA0]\r\nTeach-Value = 700\r\n",
       {{TeachValue, 700}}},
      {"16-bit field keeps the low 16 bits",
       wire::Layout::A,
       "[PARA0]\r\nPower = 66136\r\n",
       {{Power, 600}}},
      {"negative value in a 16-bit field",
       wire::Layout::B,
       "[PARA1-M]\r\nPara14 = -1\r\n",
       {{Para14, 65535}}},
      {"32-bit fields take the whole signed range",
       wire::Layout::C,
       "[PARA1-KX]\r\num-Slope = 2147483647\r\num-Offset = -2147483648\r\n",
       {{UmSlope, 2147483647}, {UmOffset, std::numeric_limits<std::int32_t>::min()}}},
      {"no range check on reading",
       wire::Layout::C,
       "[PARA0-KX]\r\nIntegration-Time = 60000\r\n",
       {{IntegrationTime, 60000}}},
      {"unreadable values are ignored",
       wire::Layout::A,
       "[PARA0]\r\nPower = abc\r\nPolarity = 1.5\r\nEval-Mode = 12 34\r\nEval-Begin = +\r\n"
       "Eval-End =\r\n[PARA1]\r\num-Slope = 2147483648\r\num-Offset = 0x10\r\n",
       {}},
      {"sections and keys in any case, blanks and LF line ends",
       wire::Layout::B,
       "[ para0-m ]\nPOWER=9\n  um-teach =  -5 \n[Para1-M]\nhardware-mode = 2\n",
       {{Power, 9}, {UmTeach, -5}, {HardwareMode, 2}}},
      {"layout A keeps its zoom mode under Analog-Out-Zoom",
       wire::Layout::A,
       "[PARA1]\r\nAnalog-Zoom-Mode = 2\r\nAnalog-Out-Zoom = 5\r\n",
       {{AnalogZoomMode, 5}}},
      {"layout C keeps its zoom mode under Analog-Out-Zoom",
       wire::Layout::C,
       "[PARA0-KX]\r\nAnalog-Zoom-Mode = 2\r\nAnalog-Out-Zoom = 6\r\n",
       {{AnalogZoomMode, 6}}},
      {"layout B keeps its zoom mode under Analog-Zoom-Mode",
       wire::Layout::B,
       "[PARA1-M]\r\nAnalog-Out-Zoom = 6\r\nAnalog-Zoom-Mode = 4\r\n",
       {{AnalogZoomMode, 4}}},
      {"a key in the other record's section is ignored",
       wire::Layout::A,
       "[PARA1]\r\nPower = 9\r\n\r\n[PARA0]\r\nTrigger-Threshold = 9\r\n",
       {}},
      {"an empty file", wire::Layout::C, "", {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.text);
    // Starting from distinct values rather than the start-up ones reveals a reader that resets
    // absent or unreadable fields to their defaults.
    wire::ParameterState state = DistinctState();
    wire::ParameterState expected = DistinctState();
    for (const auto& [field, value] : c.changes) expected.SetOf(c.layout).Set(field, value);

    const ParameterFileResult result = ReadParameterFile(state, c.layout, file_);
    EXPECT_EQ(result.status, ParameterFileStatus::kRead);
    // Ignored keys are not counted, so the count equals the number of listed changes: 0 for the
    // case in which every value is unreadable.
    EXPECT_EQ(result.fieldsRead, static_cast<int>(c.changes.size()));
    ExpectSameSets(state, expected);
  }
}

TEST_F(ParameterFileTest, ReadingAMissingOrUnreadableFileReportsItAndChangesNothing) {
  const fs::path folder = dir_ / "folder.ini";
  // A folder has a valid path and exists, so it must be reported as unreadable and not as missing.
  ASSERT_TRUE(fs::create_directory(folder));
  const fs::path fifo = dir_ / "fifo.ini";
  // Opening a fifo for reading normally blocks until something opens it for writing, so a reader
  // that did not rule it out would hang this test. /dev/zero in the list below never ends, which
  // would keep a read to end of file going forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<fs::path, ParameterFileStatus> cases[] = {
      {dir_ / "missing.ini", ParameterFileStatus::kNotFound},
      {folder, ParameterFileStatus::kUnreadable},
      {fifo, ParameterFileStatus::kUnreadable},
      {"/dev/zero", ParameterFileStatus::kUnreadable},
  };
  for (const auto& [path, status] : cases) {
    SCOPED_TRACE(path.filename().string());
    wire::ParameterState state = DistinctState();
    const ParameterFileResult result = ReadParameterFile(state, wire::Layout::A, path);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.fieldsRead, 0);
    // The whole state is compared, so a reader that cleared the set before it found the file
    // unusable would fail.
    EXPECT_EQ(state, DistinctState());
  }
}

// What the tool refuses to send: the values as the file gives them, before a 16-bit field keeps
// its low 16 bits, against the ranges the panels keep.
TEST_F(ParameterFileTest, ValuesThePanelsWouldNotKeepAreNamedWithTheirRange) {
  // Four values lie outside their range, and Eval-Begin = 5 lies inside so that a field within its
  // range is seen to stay out of the list.
  Put("[PARA0-M]\r\nPower = -1\r\nEval-End = 70000\r\nAverage = 99999\r\nEval-Begin = 5\r\n"
      "um-Tolerance-High = 2000001\r\n");
  wire::ParameterState state;
  const ParameterFileResult result = ReadParameterFile(state, wire::Layout::B, file_);
  // All five count as read although four are out of range, since reading itself does no range
  // check.
  ASSERT_EQ(result.fieldsRead, 5);
  // The check needs the values as written: Power = -1 would be 65535 once stored, and 66036 would
  // become an acceptable 500. The 1024 passed in comes back as the upper limit of Eval-End. The
  // order of the entries is part of the comparison.
  EXPECT_EQ(
      ValuesOutOfRange(wire::Layout::B, result.values, 1024),
      (std::vector<std::string>{
          "Power = -1 (allowed 0..1000)", "Eval-End = 70000 (allowed 1..1024)",
          "Average = 99999 (allowed 0..256)", "um-Tolerance-High = 2000001 (allowed 0..2000000)"}));
  EXPECT_EQ(SectionsText(wire::Layout::B), "[PARA0-M] and [PARA1-M]");
}

TEST_F(ParameterFileTest, AFailedWriteReportsFailureAndLeavesNoFile) {
  // The folder in the middle of the path does not exist, so the file cannot be created there.
  const fs::path file = dir_ / "no-such-folder" / "K-VOR-PARA.ini";
  EXPECT_FALSE(WriteParameterFile(DistinctState(), wire::Layout::B, file));
  // The writer must not create the absent folder by itself.
  EXPECT_FALSE(fs::exists(file.parent_path()));
  // The test's own folder has to be empty as well, which would reveal a partial or temporary file
  // left beside the target.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
}  // namespace kvor::params
