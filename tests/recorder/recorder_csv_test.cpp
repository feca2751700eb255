#include "recorder/recorder_csv.h"

#include <gtest/gtest.h>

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

TEST(RecorderCsv, NamesTheHeaderFieldsAndGivesEverySampleItsIsoTime) {
  const CsvResult r =
      RecorderFileToCsv(RecorderFile(Polled(), "5\t1\t9\t2\t100005\r\n6\t2\t10\t2\t100006\r\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.csv,
            "start,2026-12-31T23:59:59\r\n"
            "interval_s,0.5\r\n"
            "samples,3\r\n"
            "offset_um,100000\r\n"
            "slope_um_per_pixel,1.0214844\r\n"
            "\r\n"
            "sample,time,elapsed_s,M-VALUE,E-LEFT,E-RIGHT,EDGES,M-VAL[\xC2\xB5m]\r\n"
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
