#include "recorder/recorder_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "recorder/recorder_file.h"

namespace kvor::recorder {
namespace {

// A recorder file as the recorder writes it, with `rows` after the header.
std::string RecorderFile(const HeaderValues& v, const std::string& rows) {
  std::string file;
  for (const std::string& piece : HeaderText(v).pieces) file += piece;
  return file + rows;
}

HeaderValues Polled() {
  HeaderValues v;
  v.date = "12-31-2026";
  v.time = "23:59:59";
  v.interval = 0.5;
  v.samples = 3;
  v.offsetUm = 100000;
  v.slopeOrRange = 1.0214844F;
  return v;
}

TEST(RecorderCsv, NamesTheHeaderFieldsAndGivesEverySampleItsNominalIsoTime) {
  const CsvResult r =
      RecorderFileToCsv(RecorderFile(Polled(), "5\t1\t9\t2\t100005\r\n6\t2\t10\t2\t100006\r\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(
      r.csv,
      "start,2026-12-31T23:59:59\r\n"
      "interval_s,0.5\r\n"
      "samples,3\r\n"
      "offset_um,100000\r\n"
      "slope_um_per_pixel,1.0214844\r\n"
      "\r\n"
      "sample,nominal_time,nominal_elapsed_s,M-VALUE,E-LEFT,E-RIGHT,EDGES,M-VAL[\xC2\xB5m]\r\n"
      "1,2026-12-31T23:59:59.500,0.5,5,1,9,2,100005\r\n"
      "2,2027-01-01T00:00:00,1,6,2,10,2,100006\r\n");
}

TEST(RecorderCsv, VariantsOfTheFile) {
  HeaderValues range = Polled();
  range.rangeInsteadOfSlope = true;
  range.slopeOrRange = 30000.0F;
  HeaderValues trigger = Polled();
  trigger.interval = 0.0;  // the sensor's external trigger chose the moments
  struct Case {
    const char* name;
    std::string file;
    const char* expectedPart;  // in the CSV
  };
  const Case cases[] = {
      {"range instead of slope", RecorderFile(range, "1\t2\t3\t1\t4\r\n"), "range_um,30000.0\r\n"},
      {"external trigger: no times", RecorderFile(trigger, "1\t2\t3\t1\t4\r\n"),
       "\r\n1,,,1,2,3,1,4\r\n"},
      {"a row cut off is left out", RecorderFile(Polled(), "1\t2\t3\t1\t4\r\n7\t8"),
       "1,2,3,1,4\r\n"},
      {"no rows yet", RecorderFile(Polled(), ""), "elapsed_s,M-VALUE"},
  };
  for (const Case& c : cases) {
    const CsvResult r = RecorderFileToCsv(c.file);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_NE(r.csv.find(c.expectedPart), std::string::npos) << c.name << "\n" << r.csv;
    EXPECT_EQ(r.csv.find("\n7,8"), std::string::npos) << c.name;
  }
}

// A recording just made brings each sample's measured time: the columns are then the measured
// ones, under the names without "nominal".
TEST(RecorderCsv, MeasuredTimesGiveTheTimeColumnsInsteadOfTheNominalOnes) {
  const std::string file = RecorderFile(Polled(), "5\t1\t9\t2\t100005\r\n6\t2\t10\t2\t100006\r\n");
  const double measured[] = {0.503, 1.0071257};
  const CsvResult r = RecorderFileToCsvWithTimes(file, measured);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.csv.find("\r\nsample,time,elapsed_s,M-VALUE,"), std::string::npos) << r.csv;
  EXPECT_NE(r.csv.find("\r\n1,2026-12-31T23:59:59.503,0.503,5,1,9,2,100005\r\n"), std::string::npos)
      << r.csv;
  EXPECT_NE(r.csv.find("\r\n2,2027-01-01T00:00:00.007126,1.007126,6,"), std::string::npos) << r.csv;
  EXPECT_EQ(r.csv.find("nominal"), std::string::npos);

  const double oneShort[] = {0.5};
  const double negative[] = {0.5, -1.0};
  const double notANumber[] = {0.5, std::nan("")};
  const double pastTheYear9999[] = {0.5, 1e12};
  for (const std::span<const double> times :
       {std::span<const double>(oneShort), std::span<const double>(negative),
        std::span<const double>(notANumber), std::span<const double>(pastTheYear9999)}) {
    const CsvResult bad = RecorderFileToCsvWithTimes(file, times);
    EXPECT_FALSE(bad.ok) << bad.csv;
    EXPECT_FALSE(bad.error.empty());
    EXPECT_TRUE(bad.csv.empty());
  }
  const double oneTooMany[] = {0.5, 1.0, 1.5};
  EXPECT_FALSE(RecorderFileToCsvWithTimes(file, oneTooMany).ok);
}

// Every interval a file can name gives either the nominal times, to the microsecond, or empty
// time columns and a note that says why: never a wrapped number, never silence.
TEST(RecorderCsv, AnyIntervalGivesTimesOrANoteAndNeverUndefinedArithmetic) {
  struct Case {
    const char* interval;
    const char* secondRow;  // the second row's start, up to its first value
    const char* note;       // or nullptr
  };
  const Case cases[] = {
      {"0.0001", "2,2026-12-31T23:59:59.000200,0.0002,6,", nullptr},
      {"0.0005", "2,2026-12-31T23:59:59.001,0.001,6,", nullptr},
      {"0.0015", "2,2026-12-31T23:59:59.003,0.003,6,", nullptr},
      {"0.000000100", "2,,,6,", "note,the time increment is below a microsecond: no nominal times"},
      {"99999.0", "2,2027-01-03T07:33:17,199998,6,", nullptr},
      {"9e15", "2,,,6,", "note,the time increment takes the samples past the year 9999"},
      {"1e300", "2,,,6,", "note,the time increment takes the samples past the year 9999"},
      {"1.7976931348623157e308", "2,,,6,", "past the year 9999"},
  };
  for (const Case& c : cases) {
    std::string file = RecorderFile(Polled(), "5\t1\t9\t2\t100005\r\n6\t2\t10\t2\t100006\r\n");
    const auto at = file.find("0.5\r\n");
    file.replace(at, 3, c.interval);
    const CsvResult r = RecorderFileToCsv(file);
    ASSERT_TRUE(r.ok) << c.interval << ": " << r.error;
    EXPECT_NE(r.csv.find(std::string("\r\n") + c.secondRow), std::string::npos)
        << c.interval << "\n"
        << r.csv;
    EXPECT_EQ(r.csv.find("\r\nnote,") != std::string::npos, c.note != nullptr) << c.interval;
    if (c.note != nullptr) {
      EXPECT_NE(r.csv.find(c.note), std::string::npos) << r.csv;
    }
  }
}

// A cell a spreadsheet would run as a formula is made text; numbers stay numbers.
TEST(RecorderCsv, TextCellsThatLookLikeFormulasAreShownAsText) {
  HeaderValues v = Polled();
  std::string file = RecorderFile(v, "");
  // Titles and values as a hand-edited or planted file could carry them.
  const auto titles = file.rfind("M-VALUE");
  file.replace(titles, file.size() - titles, "=1+1\t+SUM(A1)\t-2\t@cmd\t\rtab\r\n");
  file += "-5\t+7\t-cmd|' /C calc'!A0\t=HYPERLINK(\"x\",\"y\")\t-1.5e3\r\n";
  const CsvResult r = RecorderFileToCsv(file);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.csv.find(",'=1+1,'+SUM(A1),-2,'@cmd,\"'\rtab\"\r\n"), std::string::npos) << r.csv;
  EXPECT_NE(
      r.csv.find(",-5,'+7,'-cmd|' /C calc'!A0,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",-1.5e3\r\n"),
      std::string::npos)
      << r.csv;
}

TEST(RecorderCsv, RefusesWhatIsNotARecorderFile) {
  HeaderValues badDate = Polled();
  badDate.date = "2026-12-31";
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"another text", "[PARA0]\r\nPower = 500\r\n"},
      {"header cut short", RecorderFile(Polled(), "").substr(0, 40)},
      {"date not MM-DD-YYYY", RecorderFile(badDate, "")},
      {"a row with a value too few", RecorderFile(Polled(), "1\t2\t3\t4\r\n")},
  };
  for (const auto& c : cases) {
    const CsvResult r = RecorderFileToCsv(c.file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kvor::recorder
