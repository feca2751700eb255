/*
 * Checks how the program's settings file is read at start and written at close, including first
 * starts, hand-edited text, parameter sets per sensor layout and disks that refuse the write. Most
 * tests put text or a state in place, call ReadSettingsFile or WriteSettingsFile on a Program, and
 * then compare controls, link state, parameter sets and file contents. Round trips read back into
 * a second Program, so a value can only have travelled through the file. Writing takes the COM
 * port from the connection dialog's control, so tests set that control before they write.
 */
#include "program/app_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/ini_file.h"
#include "support/fake_ui.h"
#include "support/rig.h"
#include "support/sim_ports.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/virtual_pump.h"
#include "wire/parameter_set.h"

namespace kvor::program {
namespace {

using app::App;
using settings::IniDocument;
using settings::IniReadResult;
using settings::IniReadStatus;
using settings::IniSection;
using settings::ReadIniFile;

namespace fs = std::filesystem;
using gui::Ctl;
using wire::Field;
using wire::Layout;

// ShowableNonDefaults passes this to the display correction. It has to match the pixel count a
// fresh Program works with, or a value picked as showable would be altered when the panels show it
// and the round trip would fail.
constexpr int kPixelCount = 4096;  // the start-up PixelCount

// One run of the program: its own user interface and state with the built-in defaults. The
// connection dialog starts as its form does, at COM1 and 19200 baud.
struct Program : test::Rig {
  // The baud control holds an index and not a rate: 1 stands for 19200 here, and 2 stands for
  // 38400 further down.
  Program() : Rig(test::Start::Bare) {
    ui.SetInt(Ctl::ConnectComPort, 1);
    ui.SetInt(Ctl::ConnectBaudRate, 1);
  }

  // Entries are returned in the order of the combo box, empty ones included, because stored empty
  // slots come back as real entries and the tests count them.
  std::vector<std::string> History() const {
    std::vector<std::string> entries;
    for (int i = 0; i < ui.ItemCount(Ctl::ConnectIpAddress); ++i) {
      entries.push_back(ui.ItemLabel(Ctl::ConnectIpAddress, i));
    }
    return entries;
  }
  // Inserting at the current item count appends, so the first entry added ends up in slot 0 of the
  // file.
  void AddHistory(std::string_view entry) {
    ui.AddItem(Ctl::ConnectIpAddress, entry, ui.ItemCount(Ctl::ConnectIpAddress));
  }
  // The power slider is written by both bindings, each from its own set, so it tells which set
  // the panels show; it stays 0 while nothing has been shown.
  int ShownPower() const { return ui.GetInt(Ctl::Para2Power); }
};

// Every line gets its line end, the last one too, and an empty string becomes a blank line:
// {"[A]", ""} gives "[A]\r\n\r\n".
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The ten entries a written history comes back as: the given ones, then empty slots.
std::vector<std::string> HistoryOf(std::initializer_list<std::string> entries) {
  // Resizing pads with empty strings, so one given entry yields that entry and nine empty ones.
  // This fits only files the program wrote itself; a hand-edited file brings back just the slots
  // it names.
  std::vector<std::string> history(entries);
  history.resize(10);
  return history;
}

// Field by field, so a failure names the field.
void ExpectSameSets(const wire::ParameterState& actual, const wire::ParameterState& expected) {
  // All three layouts are compared, not just the one in use, so a value that lands in the wrong
  // set is caught as well.
  for (wire::Layout layout : {wire::Layout::A, wire::Layout::B, wire::Layout::C}) {
    for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
      // The letter in the failure message is worked out from the enum's number, which relies on A,
      // B and C being numbered 0, 1 and 2.
      EXPECT_EQ(actual.SetOf(layout).Get(fieldSpec.field),
                expected.SetOf(layout).Get(fieldSpec.field))
          << "layout " << static_cast<char>('A' + static_cast<int>(layout)) << ", "
          << fieldSpec.key;
    }
  }
}

// The settings file in a fresh folder per test.
class AppSettingsTest : public testing::Test {
 protected:
  // Binary mode keeps carriage returns as they are on disk, which the byte-for-byte comparisons
  // depend on.
  std::string Slurp() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The file is replaced as a whole, and the temporary stream closes at the end of the statement,
  // so the text is complete before the next read.
  void Put(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
  // The status is checked with EXPECT because the fatal ASSERT macros cannot be used in a function
  // that returns a value. After a failed read the caller goes on with whatever document came back.
  IniDocument Written() const {
    const IniReadResult read = ReadIniFile(file_);
    EXPECT_EQ(read.status, IniReadStatus::kOk);
    return read.doc;
  }

  // The folder must be declared before the path, since members are initialised in order of
  // declaration and the path is built from the folder.
  test::TempDir dir_{"app_settings"};
  // The path is left changeable because the faulty-disk tests point it at another file system, and
  // Put, Slurp and Written follow it there.
  fs::path file_ = dir_ / "MZ-Vediv.ini";
  Program first;
};

// ---- first start and the exact bytes ------------------------------------------------------------

const std::string kFirstStartFile = Crlf({
    "[CONNECTION]",
    "COM Port = 1",
    "BAUDRATE = 1",
    "IP History 0 = \"192.168.100.100\"",
    "IP History 1 = \"\"",
    "IP History 2 = \"\"",
    "IP History 3 = \"\"",
    "IP History 4 = \"\"",
    "IP History 5 = \"\"",
    "IP History 6 = \"\"",
    "IP History 7 = \"\"",
    "IP History 8 = \"\"",
    "IP History 9 = \"\"",
    "Auto Reconnect = 1",
    "",
    "[APPLICATION]",
    "Panel max = 1",
    "Panel pos. x = 40",
    "Panel pos. y = 25",
    "Panel width = 0",
    "Panel height = 0",
    "",
    "[HARDWAREINFO]",
    "Hardware-Type = 0",
    "",
    "[PARA0]",
    "Power = 500",
    "Power-Mode = 1",
    "Polarity = 1",
    "Eval-Mode = 1",
    "Eval-Begin = 1",
    "Eval-End = 1024",
    "Teach-Value = 512",
    "Upper-Tolerance = 100",
    "Lower-Tolerance = 100",
    "Average = 2",
    "Trigger-Mode = 0",
    "Analog-Out-Mode = 0",
    "CCD-OP-Mode = 0",
    "Hardware-Mode = 1",
    "Video-Threshold = 25",
    "",
    "[PARA1]",
    "Trigger-Threshold = 256",
    "RS-232-Mode = 0",
    "RS-232-Baudrate = 1",
    "Analog-Zoom-Mode = 0",
    "Para4 = 0",
    "Para5 = 0",
    "Para6 = 0",
    "Para7 = 0",
    "Para8 = 0",
    "Para9 = 0",
    "Para10 = 0",
    "um-Slope = 1024",
    "um-Offset = 32767",
    "",
});

// Covers a complete first session: the read finds nothing and sets the defaults, then closing
// writes every key. In memory the history has only the default address, yet the file gets ten
// slots, nine of them empty.
TEST_F(AppSettingsTest, FirstStartWithoutAFileWritesTheCompleteFileOnClose) {
  first.ui.SetInt(Ctl::ConnectComPort, 0);  // whatever the form held: a first start means COM1
  ReadSettingsFile(first.app, file_);

  EXPECT_EQ(first.ui.GetInt(Ctl::ConnectComPort), 1);
  EXPECT_EQ(first.app.Link.ComPort, 1);
  EXPECT_EQ(first.app.Link.BaudIndex, 1);
  EXPECT_EQ(first.History(), std::vector<std::string>{kDefaultSensorIp});
  ExpectSameSets(first.app.Params, wire::ParameterState{});
  EXPECT_EQ(first.ShownPower(), 0) << "the panels are not refreshed without a file";

  // The position is set before maximising, and the file must hold both: the place 40, 25 and the
  // maximised flag.
  first.ui.MovePanel(gui::Panel::Main, 40, 25);
  first.ui.SetMaximized(true);
  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  // An exact comparison also pins the order of sections and keys, the spacing and the line ends.
  // No TCP/IP keys appear because the link is serial, and the parameter sections are those of
  // layout A because no sensor is identified.
  EXPECT_EQ(Slurp(), kFirstStartFile);
  // The folder may contain the settings file and nothing else, so a temporary left over from
  // writing would fail here.
  EXPECT_EQ(test::NamesIn(dir_.path()), std::vector<std::string>{file_.filename().string()});
}

// A path that exists but cannot be read as a file must give the same defaults as no file at all. A
// shown power of 0 proves that the panels were not refreshed on this route either.
TEST_F(AppSettingsTest, AFolderInPlaceOfTheFileCountsAsAFirstStart) {
  fs::create_directory(file_);
  ReadSettingsFile(first.app, file_);
  EXPECT_EQ(first.ui.GetInt(Ctl::ConnectComPort), 1);
  EXPECT_EQ(first.History(), std::vector<std::string>{kDefaultSensorIp});
  ExpectSameSets(first.app.Params, wire::ParameterState{});
  EXPECT_EQ(first.ShownPower(), 0);
}

// ---- the link type ------------------------------------------------------------------------------

// The TCP/IP link sits beside the serial keys; without them, or with a type that needs an
// address it does not have, the program starts on RS-232.
TEST_F(AppSettingsTest, TheLinkTypeIsReadOnlyWithAnAddressToGoTo) {
  // The second case has a TCP/IP type but no address and falls back to type 0, even though the
  // history holds one: the history is never used as the address. In the third case the type 7 is
  // unknown and becomes 0, while the address beside it is still kept.
  struct Case {
    const char* keys;
    int commType;
    const char* address;
  };
  const Case cases[] = {
      {"Link Type = 1\r\nIP Address = \"127.0.0.1\"\r\nTCP Port = \"5000\"\r\n", 1, "127.0.0.1"},
      {"Link Type = 1\r\nTCP Port = \"5000\"\r\n", 0, ""},
      {"Link Type = 7\r\nIP Address = \"127.0.0.1\"\r\n", 0, "127.0.0.1"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    // Each pass gets a fresh Program, so a link type or history entry from the case before cannot
    // make the next one succeed.
    Program program;
    Put("[CONNECTION]\r\nCOM Port = 3\r\nBAUDRATE = 2\r\nIP History 0 = \"127.0.0.1\"\r\n" +
        std::string(c.keys));
    ReadSettingsFile(program.app, file_);
    EXPECT_EQ(program.app.Link.CommType, c.commType) << c.keys;
    EXPECT_EQ(program.ui.GetInt(Ctl::ConnectCommType), c.commType) << c.keys;
    EXPECT_EQ(program.app.Link.IpAddress, c.address) << c.keys;
    EXPECT_EQ(program.app.Link.ComPort, 3) << "the serial keys keep their meaning";

    // Written back as read: the TCP/IP keys only for a TCP/IP link.
    ASSERT_TRUE(WriteSettingsFile(program.app, file_));
    // The key must be absent for a serial link, not merely 0, so the test asks whether it has a
    // value and leaves the number alone.
    EXPECT_EQ(Written().GetInt("CONNECTION", "Link Type").has_value(), c.commType == 1) << c.keys;
  }
}

// Reconnecting by itself is on unless the file says 0; a file without the key (every file
// written before it existed) means on, and what was read is written back.
TEST_F(AppSettingsTest, ReconnectingByItselfIsOnUnlessTheFileSaysOff) {
  // Only a readable 0 switches it off, whatever the case of the key. The word "off" and the number
  // 2 both leave it on.
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"Auto Reconnect = 0\r\n", false},
      {"Auto Reconnect = 1\r\n", true},
      {"auto reconnect = 0\r\n", false},
      {"Auto Reconnect = off\r\n", true},
      {"Auto Reconnect = 2\r\n", true},
  };
  for (const auto& [keys, on] : cases) {
    Program program;
    Put("[CONNECTION]\r\nCOM Port = 3\r\nBAUDRATE = 2\r\n" + std::string(keys));
    ReadSettingsFile(program.app, file_);
    EXPECT_EQ(program.app.Link.AutoReconnect, on) << keys;
    EXPECT_EQ(program.app.Link.ComPort, 3) << "the other keys keep their meaning";
    EXPECT_EQ(program.app.Link.BaudIndex, 2);
    ASSERT_TRUE(WriteSettingsFile(program.app, file_));
    // The file receives the state and not the original text, so "off" and 2 are written back as 1,
    // just like a missing key.
    EXPECT_EQ(Written().GetInt("CONNECTION", "Auto Reconnect"), on ? 1 : 0) << keys;
  }
}

// The port of the device server is a number with its range checked: a hand-edited value beyond
// it (or of any length) is no port, never a wrapped one; the text itself stays as the file has it.
TEST_F(AppSettingsTest, TheTcpPortIsANumberFrom1To65535OrNone) {
  // The limits are tried from both sides: 65535 is a port and 65536 is not, and 0 and -1 are
  // refused. In 16 bits -1 would turn into 65535, which is the kind of wrapping this rules out.
  // Blanks around the digits are accepted; a plus sign or trailing letters are not.
  const std::pair<const char*, int> cases[] = {
      {"5000", 5000},   {" 4001 ", 4001},
      {"65535", 65535}, {"65536", 0},
      {"0", 0},         {"-1", 0},
      {"4001abc", 0},   {"", 0},
      {"+80", 0},       {"99999999999999999999999999999999", 0},
  };
  for (const auto& [text, port] : cases) {
    Program program;
    Put("[CONNECTION]\r\nLink Type = 1\r\nIP Address = \"127.0.0.1\"\r\nTCP Port = \"" +
        std::string(text) + "\"\r\n");
    ReadSettingsFile(program.app, file_);
    EXPECT_EQ(program.app.Link.TcpPort, port) << text;
    // The text is compared exactly, blanks included, so " 4001 " keeps its blanks even though the
    // number beside it is 4001.
    EXPECT_EQ(program.app.Link.TcpPortText, text);
  }
}

// ---- the IP-address history ---------------------------------------------------------------------

class HistoryRoundTrip : public AppSettingsTest, public testing::WithParamInterface<int> {};

TEST_P(HistoryRoundTrip, IsStoredAsTenKeysAndComesBackAsTenEntries) {
  const int added = GetParam();
  std::vector<std::string> entries;
  for (int i = 0; i < added; ++i) {
    entries.push_back("10.0.0." + std::to_string(i + 1));
    first.AddHistory(entries.back());
  }
  // The minimum keeps the end iterator inside the vector when fewer than ten were added and drops
  // the surplus when more were. The resize then fills up to ten slots.
  std::vector<std::string> stored(entries.begin(), entries.begin() + std::min(added, 10));
  stored.resize(10);

  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  // This list is not padded: writing trims the running program's own combo box to ten but adds no
  // empty entries to it. Those appear only after the file is read again.
  const std::vector<std::string> kept(stored.begin(), stored.begin() + std::min(added, 10));
  EXPECT_EQ(first.History(), kept) << "entries beyond ten leave the combo box too";

  const IniDocument doc = Written();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(doc.GetString("CONNECTION", "IP History " + std::to_string(i)), stored[i]) << i;
  }
  EXPECT_FALSE(doc.Has("CONNECTION", "IP History 10"));

  Program next;
  ReadSettingsFile(next.app, file_);
  EXPECT_EQ(next.History(), stored);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistoryRoundTrip, testing::Values(0, 2, 10, 12),
                         [](const auto& info) { return std::to_string(info.param) + "Entries"; });

// The limit applies on reading, so 120 characters become 98 in memory before anything is written.
// Writing then splits at 80, which leaves 18 characters for the second line.
TEST_F(AppSettingsTest, ALongEntryIsCutTo98CharactersAndStoredOnContinuationLines) {
  std::string hand_edited;
  // The running alphabet makes every stretch recognisable, so a character lost or doubled at the
  // cut or at the split would show.
  for (int i = 0; i < 120; ++i) hand_edited += static_cast<char>('a' + i % 26);
  Put(Crlf({"[CONNECTION]", "IP History 0 = \"" + hand_edited + "\""}));

  ReadSettingsFile(first.app, file_);
  const std::string cut = hand_edited.substr(0, 98);
  ASSERT_EQ(first.History(), std::vector<std::string>{cut});

  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  const std::string text = Slurp();
  EXPECT_NE(text.find(Crlf({"IP History 0 Line0001 = \"" + cut.substr(0, 80) + "\"",
                            "IP History 0 Line0002 = \"" + cut.substr(80) + "\"",
                            "IP History 1 = \"\""})),
            std::string::npos)
      << text;
  // The numbered line keys replace the plain key. If both were written, a reader could find two
  // values for the same slot.
  EXPECT_EQ(text.find("IP History 0 ="), std::string::npos);

  Program next;
  ReadSettingsFile(next.app, file_);
  EXPECT_EQ(next.History(), HistoryOf({cut}));
}

// The entry is a, quote, b, backslash, c, tab, d. On disk the quote and the backslash each get a
// backslash in front, and the tab becomes a backslash and the letter t, so the value stays on one
// line inside its quotes.
TEST_F(AppSettingsTest, QuotesBackslashesAndTabsInAnEntryAreEscapedAndComeBackUnchanged) {
  const std::string entry = "a\"b\\c\td";
  first.AddHistory(entry);
  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  EXPECT_NE(Slurp().find("IP History 0 = \"a\\\"b\\\\c\\td\"\r\n"), std::string::npos) << Slurp();

  Program next;
  ReadSettingsFile(next.app, file_);
  EXPECT_EQ(next.History(), HistoryOf({entry}));
}

// ---- the connection keys of hand-edited files ---------------------------------------------------

struct ConnectionCase {
  // This also becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores and requires each name to be unique.
  std::string name;
  std::string text;
  int port;  // expected on the control and in LinkState
  int baud;  // expected on the selector and in LinkState
  // The exact content expected in the combo box, without padding, as these files name only some of
  // the slots.
  std::vector<std::string> history;
};

// Before reading, the dialog and the link hold COM3 at 38400 baud, so "unchanged" is visible.
constexpr int kPrevPort = 3;
constexpr int kPrevBaud = 2;
// Expected whenever a file gives no history key at all. One key is enough to replace it, even if
// its value is empty.
const std::vector<std::string> kDefaultHistory{kDefaultSensorIp};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter,
// so a failure shows the case name instead of raw bytes.
void PrintTo(const ConnectionCase& c, std::ostream* os) {
  *os << c.name;
}

class HandEditedConnection : public AppSettingsTest,
                             public testing::WithParamInterface<ConnectionCase> {};

// Control and link state are both preset and both checked, because the reader has to keep the two
// in step. The preset values also separate "left alone" from "reset": a file without a port key
// must leave port 3, whereas a start without any file sets port 1.
TEST_P(HandEditedConnection, IsReadAsTheOperatorMeantOrPassedOver) {
  const ConnectionCase& c = GetParam();
  Put(c.text);
  first.ui.SetInt(Ctl::ConnectComPort, kPrevPort);
  first.ui.SetInt(Ctl::ConnectBaudRate, kPrevBaud);
  first.app.Link.ComPort = kPrevPort;
  first.app.Link.BaudIndex = kPrevBaud;

  ReadSettingsFile(first.app, file_);

  EXPECT_EQ(first.ui.GetInt(Ctl::ConnectComPort), c.port);
  EXPECT_EQ(first.app.Link.ComPort, c.port);
  EXPECT_EQ(first.ui.GetInt(Ctl::ConnectBaudRate), c.baud);
  EXPECT_EQ(first.app.Link.BaudIndex, c.baud);
  EXPECT_EQ(first.History(), c.history);
}

// The accepted ranges follow from the cases at their edges: ports 1 to 255, where 0 and 256 are
// passed over, and baud indexes 0 to 4, where -1 and 5 are. A number with anything behind it, such
// as 7x or 2.0, is passed over whole and not read up to the bad character. Commented-out keys
// count as missing, and CR, LF and CRLF all end a line.
INSTANTIATE_TEST_SUITE_P(
    Files, HandEditedConnection,
    testing::Values(
        ConnectionCase{"KeysInAnyCaseWithBlanks",
                       Crlf({"[ connection ]", "  com port=7  ", "baudrate = 4",
                             "ip HISTORY 0 = \"10.1.1.1\""}),
                       7,
                       4,
                       {"10.1.1.1"}},
        ConnectionCase{"CommentsAndBlankLines",
                       Crlf({"; written by hand", "", "[CONNECTION]", "  ; was COM 5", "",
                             "COM Port = 9", ";BAUDRATE = 0", "", "IP History 0 = \"x\""}),
                       9,
                       kPrevBaud,
                       {"x"}},
        ConnectionCase{"LfLineEnds",
                       "[CONNECTION]\nCOM Port = 12\nBAUDRATE = 0\nIP History 0 = \"a\"\n"
                       "IP History 1 = \"b\"\n",
                       12,
                       0,
                       {"a", "b"}},
        ConnectionCase{"CrLineEnds",
                       "[CONNECTION]\rCOM Port = 13\rBAUDRATE = 3\rIP History 0 = \"a\"\r"
                       "IP History 1 = \"b\"\r",
                       13,
                       3,
                       {"a", "b"}},
        ConnectionCase{"PortZeroAndBaudFive",
                       Crlf({"[CONNECTION]", "COM Port = 0", "BAUDRATE = 5"}), kPrevPort, kPrevBaud,
                       kDefaultHistory},
        ConnectionCase{"Port256AndNegativeBaud",
                       Crlf({"[CONNECTION]", "COM Port = 256", "BAUDRATE = -1"}), kPrevPort,
                       kPrevBaud, kDefaultHistory},
        ConnectionCase{"Port255", Crlf({"[CONNECTION]", "COM Port = 255"}), 255, kPrevBaud,
                       kDefaultHistory},
        ConnectionCase{"UnreadableNumbers",
                       Crlf({"[CONNECTION]", "COM Port = 7x", "BAUDRATE = 2.0"}), kPrevPort,
                       kPrevBaud, kDefaultHistory},
        // Slots are read in index order, gaps closed, an empty value kept as an empty entry;
        // only slots 0 to 9 count.
        ConnectionCase{"HistorySlotsInIndexOrder",
                       Crlf({"[CONNECTION]", "IP History 10 = \"k\"", "IP History 2 = \"c\"",
                             "IP History 5 = \"\"", "IP History 0 = \"a\""}),
                       kPrevPort,
                       kPrevBaud,
                       {"a", "c", ""}},
        ConnectionCase{"NoConnectionSection", Crlf({"[APPLICATION]", "Panel max = 1"}), kPrevPort,
                       kPrevBaud, kDefaultHistory}),
    [](const auto& info) { return info.param.name; });

// ---- parameter sets -----------------------------------------------------------------------------

// A non-default value for every field that the panels show as it is, so a set survives being
// shown after it is read back; 32-bit fields go negative to prove they are stored signed.
wire::ParameterSet ShowableNonDefaults(wire::Layout layout) {
  // Starts from the defaults, so a field for which no other showable value is found simply keeps
  // its default.
  wire::ParameterSet set = wire::DefaultSet(layout);
  std::int32_t n = 0;
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    ++n;
    if (fieldSpec.wide) {
      // The counter runs over all fields, so each wide field gets its own number: if the third
      // field is wide it becomes -3000. Two keys mixed up in the file would therefore not cancel
      // out.
      set.Set(fieldSpec.field, -1000 * n);
      continue;
    }
    // Gives the value the panels would turn v into. A value that comes back unchanged can be shown
    // without altering the set.
    const auto shown = [&](std::int32_t v) {
      return wire::CorrectedForDisplay(layout, fieldSpec.field, v, kPixelCount);
    };
    const std::int32_t base = shown(fieldSpec.defaultValue);  // some defaults are corrected too
    // The next higher value is tried first, then the next lower, for a field already at its upper
    // limit. With a base of 500 and no correction the result is 501. Negative candidates are
    // refused because narrow fields are unsigned: -1 would come back as 65535.
    for (std::int32_t candidate : {base + 1, base - 1}) {
      if (candidate >= 0 && shown(candidate) == candidate) {
        set.Set(fieldSpec.field, candidate);
        break;
      }
    }
  }
  return set;
}

// One kind of sensor with what the file must show for it. The type is what the program holds,
// while writtenType is the number expected in the file; they differ for the unknown type 7, which
// is stored as 0.
struct LayoutCase {
  std::string name;
  wire::HardwareType type;
  std::uint16_t subVersion;
  int writtenType;
  wire::Layout layout;
  std::string_view para0, para1;
  // Names the set the next start takes from the file. Empty means that no set changes, although
  // the file does contain the values.
  std::optional<wire::Layout> restored;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class LayoutRoundTrip : public AppSettingsTest, public testing::WithParamInterface<LayoutCase> {};

// Writes as a program with a known sensor and reads as one that has not identified any yet. The
// stored type therefore only selects which sections are restored; it does not become the new
// program's profile.
TEST_P(LayoutRoundTrip, StoresTheSensorsSetUnderItsSectionsAndRestoresOnlyAOrC) {
  const LayoutCase& c = GetParam();
  // The sub-version is put in place before the profile is made, and the parameter set is filled
  // after it, so remaking the profile cannot disturb the test values.
  first.app.Sensor.HardwareSubVersion = c.subVersion;
  test::Reprofile(first.app, c.type);
  first.app.Params.SetOf(c.layout) = ShowableNonDefaults(c.layout);
  first.ui.SetInt(Ctl::ConnectComPort, 7);
  first.ui.SetInt(Ctl::ConnectBaudRate, 3);
  first.AddHistory("10.0.0.9");
  ASSERT_TRUE(WriteSettingsFile(first.app, file_));

  const IniDocument doc = Written();
  std::vector<std::string> sections;
  for (const IniSection& s : doc.sections) sections.push_back(s.name);
  // Comparing the whole list fixes the order and also proves that just one layout's pair of
  // sections is written, with no leftovers of the other two.
  EXPECT_EQ(sections, (std::vector<std::string>{"CONNECTION", "APPLICATION", "HARDWAREINFO",
                                                std::string(c.para0), std::string(c.para1)}));
  EXPECT_EQ(doc.GetInt("HARDWAREINFO", "Hardware-Type"), c.writtenType);
  const wire::ParameterSet& written = first.app.Params.SetOf(c.layout);
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(c.layout)) {
    // The record number decides the section: fields of record 0 must stand under the first name,
    // all others under the second.
    EXPECT_EQ(doc.GetInt(fieldSpec.record == 0 ? c.para0 : c.para1, fieldSpec.key),
              written.Get(fieldSpec.field))
        << fieldSpec.key;
  }

  // The next start: the sets hold other values, so the one shown on the panels is recognisable.
  Program next;
  // A gets 654 and C gets 321, neither of them the default 500, so the power slider reveals which
  // set the panels were filled from.
  next.app.Params.A.Set(wire::Field::Power, 654);
  next.app.Params.C.Set(wire::Field::Power, 321);
  const wire::ParameterState before = next.app.Params;
  ReadSettingsFile(next.app, file_);

  EXPECT_EQ(next.app.Link.ComPort, 7);
  EXPECT_EQ(next.app.Link.BaudIndex, 3);
  EXPECT_EQ(next.History(), HistoryOf({"10.0.0.9"}));
  EXPECT_EQ(next.app.Profile.type, wire::HardwareType::None) << "the type is not taken over";
  // The expectation is the state before reading with at most one set replaced. Comparing all
  // layouts then shows both that the right set arrived and that the others were left alone.
  wire::ParameterState expected = before;
  if (c.restored) expected.SetOf(*c.restored) = written;
  ExpectSameSets(next.app.Params, expected);
  // When nothing is restored the panels still show layout A. For the angled model that means the
  // 654 set above, not the power stored in the file.
  const wire::Layout shown = c.restored.value_or(wire::Layout::A);
  EXPECT_EQ(next.ShownPower(), next.app.Params.SetOf(shown).Get(wire::Field::Power));
}

// The unknown type 7 uses layout A and is restored as such. Layout B is the exception: its set is
// written under its own section names but not read back at the next start.
INSTANTIATE_TEST_SUITE_P(
    Sensors, LayoutRoundTrip,
    testing::Values(LayoutCase{"EdgeModelLayoutA", wire::HardwareType::Edge, 310, 1,
                               wire::Layout::A, "PARA0", "PARA1", wire::Layout::A},
                    LayoutCase{"UnidentifiedLayoutA", wire::HardwareType::None, 0, 0,
                               wire::Layout::A, "PARA0", "PARA1", wire::Layout::A},
                    LayoutCase{"UnknownTypeIsStoredAsNone", static_cast<wire::HardwareType>(7), 316,
                               0, wire::Layout::A, "PARA0", "PARA1", wire::Layout::A},
                    LayoutCase{"AngledModelLayoutBIsNotRestored", wire::HardwareType::Angled, 318,
                               2, wire::Layout::B, "PARA0-M", "PARA1-M", std::nullopt},
                    LayoutCase{"KxLineLayoutC", wire::HardwareType::KxLine, 400, 3, wire::Layout::C,
                               "PARA0-KX", "PARA1-KX", wire::Layout::C}),
    [](const auto& info) { return info.param.name; });

// The field is looked up in the set named by layout, while shown names the set the panels must
// display. The two differ where a case checks that a set not selected by the stored type stays
// untouched.
struct ParameterCase {
  std::string name;
  std::string text;
  wire::Layout layout;
  wire::Field field;
  std::int32_t expected;
  wire::Layout shown;
};

void PrintTo(const ParameterCase& c, std::ostream* os) {
  *os << c.name;
}

class HandEditedParameters : public AppSettingsTest,
                             public testing::WithParamInterface<ParameterCase> {};

// Power 321 in layout C against the default 500 in layout A lets a single slider tell which set
// was shown. A case that changes the power compares with the changed set, so the check holds there
// too.
TEST_P(HandEditedParameters, AreTakenAsTheReaderPromises) {
  const ParameterCase& c = GetParam();
  Put(c.text);
  first.app.Params.C.Set(wire::Field::Power, 321);  // tells the two bindings apart
  ReadSettingsFile(first.app, file_);
  EXPECT_EQ(first.app.Params.SetOf(c.layout).Get(c.field), c.expected);
  EXPECT_EQ(first.ShownPower(), first.app.Params.SetOf(c.shown).Get(wire::Field::Power));
}

// Narrow fields and the type keep their low 16 bits: 65540 is 65536 + 4 and gives 4, -1 gives
// 65535, and type 65539 acts as 3. Wide fields are not cut: 2147483648 is one too large and leaves
// the default 1024. Types 0, 1 and 2 read the layout A sections and type 3 those of layout C,
// while type 4 or no type restores nothing and the panels show layout A.
INSTANTIATE_TEST_SUITE_P(
    Files, HandEditedParameters,
    testing::Values(
        ParameterCase{"SixteenBitFieldKeepsTheLow16Bits",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 0", "[PARA0]", "Power = 65540"}),
                      wire::Layout::A, wire::Field::Power, 4, wire::Layout::A},
        ParameterCase{
            "NegativeValueInASixteenBitField",
            Crlf({"[HARDWAREINFO]", "Hardware-Type = 1", "[PARA1]", "Trigger-Threshold = -1"}),
            wire::Layout::A, wire::Field::TriggerThreshold, 65535, wire::Layout::A},
        ParameterCase{
            "ThirtyTwoBitFieldIsSigned",
            Crlf({"[HARDWAREINFO]", "Hardware-Type = 2", "[PARA1]", "um-Offset = -2147483648"}),
            wire::Layout::A, wire::Field::UmOffset, -2147483647 - 1, wire::Layout::A},
        ParameterCase{"KeysAndSectionsInAnyCase",
                      Crlf({"[hardwareinfo]", "hardware-type=0", "[para0]", "teach-value = 700"}),
                      wire::Layout::A, wire::Field::TeachValue, 700, wire::Layout::A},
        ParameterCase{"UnreadableValueLeavesTheField",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 0", "[PARA0]", "Teach-Value = 7x"}),
                      wire::Layout::A, wire::Field::TeachValue, 512, wire::Layout::A},
        ParameterCase{
            "OutOfRangeThirtyTwoBitLeavesTheField",
            Crlf({"[HARDWAREINFO]", "Hardware-Type = 0", "[PARA1]", "um-Slope = 2147483648"}),
            wire::Layout::A, wire::Field::UmSlope, 1024, wire::Layout::A},
        ParameterCase{
            "ZoomFieldOfLayoutCIsStoredUnderItsOwnName",
            Crlf({"[HARDWAREINFO]", "Hardware-Type = 3", "[PARA0-KX]", "Analog-Zoom-Mode = 5"}),
            wire::Layout::C, wire::Field::AnalogZoomMode, 5, wire::Layout::C},
        ParameterCase{"TypeTakesItsLow16Bits",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 65539", "[PARA0-KX]",
                            "Integration-Time = 300"}),
                      wire::Layout::C, wire::Field::IntegrationTime, 300, wire::Layout::C},
        ParameterCase{"TypeThreeLeavesLayoutA",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 3", "[PARA0]", "Power = 700"}),
                      wire::Layout::A, wire::Field::Power, 500, wire::Layout::C},
        ParameterCase{"TypeTwoLeavesLayoutC",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 2", "[PARA0-KX]", "Power = 700"}),
                      wire::Layout::C, wire::Field::Power, 321, wire::Layout::A},
        ParameterCase{"UnknownTypeRestoresNothing",
                      Crlf({"[HARDWAREINFO]", "Hardware-Type = 4", "[PARA0]", "Power = 700"}),
                      wire::Layout::A, wire::Field::Power, 500, wire::Layout::A},
        ParameterCase{"NoTypeRestoresNothing", Crlf({"[PARA0]", "Power = 700"}), wire::Layout::A,
                      wire::Field::Power, 500, wire::Layout::A}),
    [](const auto& info) { return info.param.name; });

// ---- the baud-rate selector after the panels are refreshed ------------------------------------

// Showing a set writes its RS-232-Baudrate onto the same selector; a start and close without a
// sensor must still store the rate the file gave.
TEST_F(AppSettingsTest, TheStoredBaudRateSurvivesAStartAndCloseWithoutASensor) {
  // The file has rate index 4 and a type whose own set is not restored, so the panels are filled
  // from layout A with its rate index 1. Reading must put the 4 back on the selector after that
  // refresh, or closing would store 1.
  Put(Crlf({"[CONNECTION]", "COM Port = 4", "BAUDRATE = 4", "[HARDWAREINFO]", "Hardware-Type = 2",
            "[PARA0-M]", "Power = 900"}));
  ReadSettingsFile(first.app, file_);
  // Guards the premise: if the set also held 4, the selector would be right by coincidence and the
  // test would prove nothing.
  ASSERT_EQ(first.app.Params.A.Get(wire::Field::Rs232Baudrate), 1);
  EXPECT_EQ(first.ui.GetInt(Ctl::ConnectBaudRate), 4);

  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  EXPECT_EQ(Written().GetInt("CONNECTION", "BAUDRATE"), 4);
}

// ---- failing writes -----------------------------------------------------------------------------

TEST_F(AppSettingsTest, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
  // Two levels are missing, the folder and the file. The write must fail without creating the
  // folder on the way.
  const fs::path missing = dir_ / "gone" / "MZ-Vediv.ini";
  EXPECT_FALSE(WriteSettingsFile(first.app, missing));
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

// Unlike reading, where a folder in this place passes quietly as a first start, writing has to
// report it, since the settings would otherwise be lost without notice.
TEST_F(AppSettingsTest, AFolderInTheFilesPlaceIsLeftAloneAndTheOperatorToldWhy) {
  fs::create_directory(file_);
  first.ui.SetInt(Ctl::ConnectComPort, 9);
  EXPECT_FALSE(WriteSettingsFile(first.app, file_));
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(first.ui.StatusLine(), "Settings not saved: it is a folder, not a file");
}

// An operator who keeps the settings elsewhere and links them in: the file the link names is the
// one updated, and the link stays.
TEST_F(AppSettingsTest, ASettingsFileThatIsALinkIsUpdatedThroughIt) {
  fs::create_directory(dir_ / "kept");
  const fs::path kept = dir_ / "kept" / "MZ-Vediv.ini";
  // The file is written under its usual name and then moved, because the link can only be created
  // once that name is free again.
  Put(Crlf({"[CONNECTION]", "COM Port = 5", ""}));
  fs::rename(file_, kept);
  fs::create_symlink(kept, file_);
  first.ui.SetInt(Ctl::ConnectComPort, 9);
  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  // A save that simply put a new file in place of this name would turn the link into an ordinary
  // file and leave the kept copy at port 5. Both checks are needed to rule that out.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_NE(test::ReadAll(kept).find("COM Port = 9\r\n"), std::string::npos);
}

// Failures are reported on this same line, so a successful save must not replace what the operator
// is reading there.
TEST_F(AppSettingsTest, ASuccessfulWriteLeavesTheStatusLineAlone) {
  first.ui.SetText(Ctl::MainStatusLine, "Line Ok!");
  ASSERT_TRUE(WriteSettingsFile(first.app, file_));
  EXPECT_EQ(first.ui.StatusLine(), "Line Ok!");
}

// A full disk and a write-protected medium, on a small file system of the test's own (they bind
// root too): the operator reads why on the status line, the old file stays whole, and no
// temporary file is left.
struct DiskFault {
  const char* name;
  // A pointer to the SmallDisk method that brings the fault about. It returns whether that worked,
  // and the test stops if it did not.
  bool (test::SmallDisk::*make)();
  // The full text expected, including the reason, so each fault must be told apart and not covered
  // by one general message.
  const char* statusLine;
};

void PrintTo(const DiskFault& fault, std::ostream* os) {
  *os << fault.name;
}

class SettingsOnAFaultyDisk : public AppSettingsTest,
                              public testing::WithParamInterface<DiskFault> {};

TEST_P(SettingsOnAFaultyDisk, TheOldFileStaysAndTheStatusLineSaysWhy) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // Redirecting the fixture's path makes Put and Slurp work on the small disk as well. This has to
  // come before the old file is written.
  file_ = disk / "MZ-Vediv.ini";
  const std::string old = Crlf({"[CONNECTION]", "COM Port = 5", ""});
  Put(old);
  // From here on the disk accepts no new data, so the old file must already exist. The names are
  // listed afterwards, so files added by the fault itself are not mistaken for leftovers of the
  // save.
  ASSERT_TRUE((disk.*GetParam().make)());
  const std::vector<std::string> names = test::NamesIn(disk.path());
  // A port other than the stored 5 means the new content differs from the old, so an overwritten
  // file could not pass the comparison below.
  first.ui.SetInt(Ctl::ConnectComPort, 9);

  EXPECT_FALSE(WriteSettingsFile(first.app, file_));
  EXPECT_EQ(first.ui.StatusLine(), GetParam().statusLine);
  EXPECT_EQ(Slurp(), old);
  EXPECT_EQ(test::NamesIn(disk.path()), names) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsOnAFaultyDisk,
                         testing::Values(DiskFault{"FullDisk", &test::SmallDisk::Fill,
                                                   "Settings not saved: no space left on device"},
                                         DiskFault{"ReadOnlyMedium", &test::SmallDisk::MakeReadOnly,
                                                   "Settings not saved: read-only file system"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvor::program
