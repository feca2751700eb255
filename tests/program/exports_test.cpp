// The Export button on the simulated sensor: what each export writes, where the dialogs start,
// and what the operator reads on the status line when there is nothing to export or the file
// cannot be written.
#include "program/exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "live/live_fixture.h"
#include "recorder/recorder_csv.h"
#include "recorder/recorder_file.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kvor::program {
namespace {

using gui::Ctl;
using gui::Graph;

using test::ReadAll;

// Exports graphs, measured values and recorder files through the Export button and checks the
// bytes written, the status line and the dialogs shown. A test first scripts the fake interface
// with the menu choice, the file and any overwrite answer, then clicks, because the click uses up
// those answers while it runs. Measurements come from short run or video sessions ended by a stop
// arranged beforehand. Popups and renders accumulate in order over a test, so popup 0 is the first
// menu and the file dialog of that export follows it.
bool StartsWith(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// Counts CRLF terminators, not text: "a\r\nb\r\n" gives 2, and a last row without its terminator
// would not be counted, so the row checks below also notice a missing line end.
int Lines(const std::string& text) {
  int n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

class Exports : public test::LiveFixture {
 protected:
  void SetUp() override {
    LiveFixture::SetUp();
    // As the form shows them at start: the pixel roll graph, no help box.
    for (Ctl hidden : {gui::CtlOf(Graph::RollGraphMm), gui::CtlOf(Graph::VideoGraph),
                       gui::CtlOf(Graph::TriggerGraph), Ctl::MainHelp1, Ctl::MainHelp2}) {
      ui.SetVisible(hidden, false);
    }
  }
  // The operator picks `item` from the Export button's menu and saves to `file` (nothing: the
  // file dialog is cancelled).
  void Export(ExportItem item, std::optional<std::filesystem::path> file = std::nullopt) {
    // The answers have to be in place before the click, which opens the menu and then the file
    // dialog.
    ui.AnswerNextMenu(MenuIndexOf(item));
    if (file) ui.AnswerNextFileSelect(*file);
    ui.Click(Ctl::MainExport);
  }
  void RunFor(double seconds) {
    // The stop is arranged first, because the click below stays in run mode until it comes.
    StopAfter(seconds);
    ui.Click(Ctl::MainRun);
  }
  void VideoFor(double seconds) {
    StopAfter(seconds);
    ui.Click(Ctl::MainVideo);
  }
  // Counts dialogs for opening and for saving alike, as both are recorded with the kind "file".
  int FileDialogs() const {
    int n = 0;
    for (const auto& p : ui.Popups()) n += p.kind == "file" ? 1 : 0;
    return n;
  }
  std::filesystem::path Docs(const char* name) const { return app.Files.DocumentsDir / name; }
};

TEST_F(Exports, NothingMeasuredYetIsSaidInsteadOfWritingAnEmptyFile) {
  struct Case {
    ExportItem item;
    const char* status;
  };
  const Case cases[] = {
      {ExportItem::RollPng, "Nothing to export: no measurement yet - start RUN first!"},
      {ExportItem::RollCsv, "Nothing to export: no measurement yet - start RUN first!"},
      {ExportItem::VideoPdf, "Nothing to export: no video line yet - start VIDEO first!"},
      {ExportItem::TriggerPng, "Nothing to export: no video line yet - start VIDEO first!"},
      {ExportItem::VideoCsv, "Nothing to export: no video line yet - start VIDEO first!"},
  };
  for (const Case& c : cases) {
    Export(c.item);
    EXPECT_EQ(ui.StatusLine(), c.status);
  }
  // The check for data comes before the question for a file name, so the operator is not asked to
  // name a file that cannot be written.
  EXPECT_EQ(FileDialogs(), 0);
  EXPECT_TRUE(ui.Renders().empty());
}

TEST_F(Exports, TheMenuOpensOnTheGraphOnShowAndClosingItDoesNothing) {
  const std::string before = ui.StatusLine();
  ui.Click(Ctl::MainExport);  // no answer scripted: closed
  ASSERT_EQ(ui.Popups().size(), 1U);
  const auto& menu = ui.Popups().back();
  EXPECT_EQ(menu.kind, "menu");
  EXPECT_EQ(menu.items, ExportMenuItems());
  // The preselected entry follows the visible graph, which is why SetUp hides the others; the same
  // menu opens on VideoPng once video mode has changed the display.
  EXPECT_EQ(ExportItemAt(menu.current), ExportItem::RollPng);
  EXPECT_EQ(ui.StatusLine(), before);

  VideoFor(0.5);  // the video graph takes the roll graph's place
  ui.Click(Ctl::MainExport);
  EXPECT_EQ(ExportItemAt(ui.Popups().back().current), ExportItem::VideoPng);
}

TEST_F(Exports, RollGraphAndHistoryAfterARun) {
  RunFor(1.0);
  ASSERT_GT(app.Roll.RollSamples, 5);
  Export(ExportItem::RollPng, Docs("roll.png"));
  // Popup 0 is the menu, popup 1 the save dialog.
  const auto& dialog = ui.Popups()[1];
  EXPECT_EQ(dialog.request.startDirectory, app.Files.DocumentsDir);
  EXPECT_EQ(dialog.request.defaultName, "ROLL-GRAPH.png");
  EXPECT_EQ(dialog.request.filter, "*.png");
  ASSERT_EQ(ui.Renders().size(), 1U);
  const auto& render = ui.Renders().back();
  EXPECT_EQ(render.graph, Graph::RollGraph);
  EXPECT_EQ(render.format, gui::ImageFormat::Png);
  // The PNG is rendered at twice the size, while the PDF in the video test stays at 1.0.
  EXPECT_EQ(render.scale, 2.0);
  // The fake's picture names what the graph held: the whole strip chart.
  const std::string png = ReadAll(Docs("roll.png"));
  EXPECT_TRUE(StartsWith(png, "\x89PNG\r\n\x1a\n"));
  EXPECT_NE(png.find("strip 600"), std::string::npos);
  EXPECT_EQ(ui.StatusLine(), "Export saved: roll.png");

  Export(ExportItem::RollCsv, Docs("roll.csv"));
  const std::string csv = ReadAll(Docs("roll.csv"));
  EXPECT_TRUE(StartsWith(csv, "sample,upper_limit_px,"));
  // One header line plus one row for each sample held, so 40 samples would give 41.
  EXPECT_EQ(Lines(csv), 1 + app.Roll.RollSamples);
  // The newest row is the last sample of the graph, with the sensor's measured value.
  const std::string last = csv.substr(csv.rfind("\r\n", csv.size() - 3) + 2);
  EXPECT_TRUE(StartsWith(last, "99,")) << last;
  EXPECT_EQ(ui.StatusLine(), "Export saved: roll.csv");
}

TEST_F(Exports, VideoAndTriggerGraphsAndTheVideoLineAfterVideoMode) {
  VideoFor(1.0);
  ASSERT_TRUE(app.Live.VideoLineRead);
  Export(ExportItem::VideoPdf, Docs("video.pdf"));
  Export(ExportItem::TriggerPng, Docs("trigger.png"));
  ASSERT_EQ(ui.Renders().size(), 2U);
  EXPECT_EQ(ui.Renders()[0].graph, Graph::VideoGraph);
  EXPECT_EQ(ui.Renders()[0].format, gui::ImageFormat::Pdf);
  EXPECT_EQ(ui.Renders()[0].scale, 1.0);
  EXPECT_TRUE(StartsWith(ReadAll(Docs("video.pdf")), "%PDF-"));
  // The trigger graph is not on show after video mode; it is drawn for the picture from the
  // line just read: the line, the trigger threshold, both bounds and the teach value.
  EXPECT_EQ(ui.Renders()[1].graph, Graph::TriggerGraph);
  EXPECT_NE(ReadAll(Docs("trigger.png")).find("plots 5"), std::string::npos);
  // Drawing the graph for the export must not bring it onto the form.
  EXPECT_FALSE(ui.IsVisible(gui::CtlOf(Graph::TriggerGraph)));

  Export(ExportItem::VideoCsv, Docs("line.csv"));
  const std::string csv = ReadAll(Docs("line.csv"));
  // The header and 256 rows, one for each point of the line.
  EXPECT_EQ(Lines(csv), 257);
  // The expected row is built before the live buffer is overwritten below. Its closing comma keeps
  // a value of 12 from matching 123, and the CRLF put before it in the search keeps row 10 from
  // matching inside row 110.
  const std::string row10 = "10," + std::to_string(static_cast<int>(app.Live.VideoXPositions[10])) +
                            "," + std::to_string(app.Live.VideoLine[10]) + ",";
  EXPECT_NE(csv.find("\r\n" + row10), std::string::npos) << row10;

  // A cycle cut short after its first blocks leaves them over the last line; the export keeps to
  // the line read whole.
  app.Live.VideoLine.fill(7);
  Export(ExportItem::VideoCsv, Docs("after-a-cut-cycle.csv"));
  EXPECT_NE(ReadAll(Docs("after-a-cut-cycle.csv")).find("\r\n" + row10), std::string::npos);
}

TEST_F(Exports, FailuresAreToldAndLeaveNoFile) {
  RunFor(0.5);
  const std::filesystem::path notAFolder = Docs("plain-file");
  std::ofstream(notAFolder) << "x";
  // A plain file stands where a folder is needed, so the target cannot be created. Only the start
  // of the message is compared, as the reason after it comes from the system.
  Export(ExportItem::RollPdf, notAFolder / "roll.pdf");
  EXPECT_TRUE(StartsWith(ui.StatusLine(), "Export failed: roll.pdf: ")) << ui.StatusLine();

  ui.FailNextRender();
  Export(ExportItem::RollPng, Docs("roll.png"));
  EXPECT_EQ(ui.StatusLine(), "Export failed: the graph could not be drawn!");
  EXPECT_FALSE(std::filesystem::exists(Docs("roll.png")));

  // Declining to overwrite keeps the old file and writes nothing.
  std::ofstream(Docs("old.csv"), std::ios::binary) << "kept";
  ui.AnswerNextConfirm(false);
  Export(ExportItem::RollCsv, Docs("old.csv"));
  EXPECT_EQ(ReadAll(Docs("old.csv")), "kept");
  // The question being the last popup shows that nothing more was asked after the refusal.
  EXPECT_EQ(ui.Popups().back().title, "ATTENTION!");
  EXPECT_EQ(ui.Popups().back().text, "Export-File already exist! - Overwrite ?");
}

TEST_F(Exports, AFullDiskKeepsTheFileBeingReplaced) {
  test::SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  RunFor(0.5);
  std::ofstream(disk / "roll.csv", std::ios::binary) << "old export";
  ASSERT_TRUE(disk.Fill());
  ui.AnswerNextConfirm(true);
  Export(ExportItem::RollCsv, disk / "roll.csv");
  EXPECT_EQ(ui.StatusLine(), "Export failed: roll.csv: No space left on device");
  EXPECT_EQ(ReadAll(disk / "roll.csv"), "old export");
  EXPECT_EQ(test::NamesIn(disk.path()), (std::vector<std::string>{"filler", "roll.csv"}));
}

// An export into a shared folder: a link planted at the name a fixed temporary would take is
// never written through, and a pipe in the chosen file's place is refused and left alone.
TEST_F(Exports, APlantedLinkIsNotWrittenThroughAndAPipeIsNoFile) {
  RunFor(0.5);
  std::ofstream(Docs("victim"), std::ios::binary) << "the operator's own file";
  std::filesystem::create_symlink(Docs("victim"), Docs("roll.csv.tmp"));
  Export(ExportItem::RollCsv, Docs("roll.csv"));
  EXPECT_EQ(ui.StatusLine(), "Export saved: roll.csv");
  EXPECT_TRUE(StartsWith(ReadAll(Docs("roll.csv")), "sample,"));
  EXPECT_EQ(ReadAll(Docs("victim")), "the operator's own file");
  EXPECT_TRUE(std::filesystem::is_symlink(Docs("roll.csv.tmp")));

  ASSERT_EQ(::mkfifo(Docs("pipe.csv").c_str(), 0600), 0);
  ui.AnswerNextConfirm(true);
  Export(ExportItem::RollCsv, Docs("pipe.csv"));
  EXPECT_EQ(ui.StatusLine(), "Export failed: pipe.csv: it is a pipe (FIFO), not a file");
  EXPECT_TRUE(std::filesystem::is_fifo(Docs("pipe.csv")));
}

class RecorderFileExport : public Exports {
 protected:
  void SetUp() override {
    // The base SetUp comes first; Docs below needs the documents folder it prepares.
    Exports::SetUp();
    recorder::HeaderValues v;
    v.date = "12-15-2026";
    v.time = "20:31:05";
    v.interval = 0.5;
    v.samples = 2;
    v.offsetUm = 100000;
    v.slopeOrRange = 1.0F;
    // The header comes from the recorder's own writer, so this sample file keeps in step with the
    // format the export reads.
    for (const std::string& piece : recorder::HeaderText(v).pieces) file += piece;
    // Two rows, matching the 2 samples announced in the header.
    file += "400\t380\t420\t2\t140000\r\n401\t381\t421\t2\t140100\r\n";
    std::ofstream(Docs("SERIES.DAT"), std::ios::binary) << file;
  }
  std::string file;
};

TEST_F(RecorderFileExport, TheCsvGoesBesideTheFileWhichStaysAsItWas) {
  // The file to read is queued before Export queues the file to write, because the dialogs take
  // their answers in that order.
  ui.AnswerNextFileSelect(Docs("SERIES.DAT"));
  Export(ExportItem::RecorderCsv, Docs("SERIES.csv"));
  const auto& open = ui.Popups()[1];
  EXPECT_EQ(open.request.filter, "*.dat");
  EXPECT_EQ(open.request.defaultName, app.Files.RecordPath.filename().string());
  const auto& save = ui.Popups()[2];
  EXPECT_EQ(save.request.startDirectory, app.Files.DocumentsDir);
  // The proposed name is that of the chosen recorder file with the extension changed.
  EXPECT_EQ(save.request.defaultName, "SERIES.csv");
  EXPECT_EQ(ReadAll(Docs("SERIES.csv")), recorder::RecorderFileToCsv(file).csv);
  // The second row lies 2 x 0.5 = 1 second after the header's 20:31:05, hence 20:31:06 and the 1
  // after it; the date 12-15-2026 is turned into 2026-12-15.
  EXPECT_NE(ReadAll(Docs("SERIES.csv")).find("2,2026-12-15T20:31:06,1,401,"), std::string::npos);
  EXPECT_EQ(ReadAll(Docs("SERIES.DAT")), file);
  EXPECT_EQ(ui.StatusLine(), "Export saved: SERIES.csv");
}

TEST_F(RecorderFileExport, NeitherAForeignFileNorTheRecorderFileItselfIsWritten) {
  std::ofstream(Docs("notes.dat"), std::ios::binary) << "shopping list\r\n";
  ui.AnswerNextFileSelect(Docs("notes.dat"));
  Export(ExportItem::RecorderCsv);
  EXPECT_EQ(ui.StatusLine(), "Export failed: not a recorder file: its header is incomplete");
  // Only the dialog for opening was shown; the file is rejected before a target is asked for.
  EXPECT_EQ(FileDialogs(), 1);

  ui.AnswerNextFileSelect(Docs("SERIES.DAT"));
  // Overwriting is agreed to in advance, so the refusal comes from the export itself and not from
  // the operator's answer.
  ui.AnswerNextConfirm(true);
  Export(ExportItem::RecorderCsv, Docs("SERIES.DAT"));
  EXPECT_EQ(ui.StatusLine(), "Export failed: the CSV-File would replace the recorder file!");
  EXPECT_EQ(ReadAll(Docs("SERIES.DAT")), file);
}

// The window's conversion reads as the tool does: a pipe, a folder or an endless device is told
// at once (the test's time-out catches a reader that waits), a file too large for 32000 rows
// by its size.
TEST_F(RecorderFileExport, APipeAFolderADeviceOrAnOversizedFileIsToldAndNothingWritten) {
  ASSERT_EQ(::mkfifo(Docs("pipe.dat").c_str(), 0600), 0);
  std::filesystem::create_directory(Docs("folder.dat"));
  std::filesystem::create_symlink("/dev/zero", Docs("zero.dat"));
  std::ofstream(Docs("huge.dat"), std::ios::binary) << file;
  std::filesystem::resize_file(Docs("huge.dat"), recorder::kRecorderFileLimit + 1);
  const std::pair<const char*, const char*> cases[] = {
      {"pipe.dat", "Export failed: pipe.dat cannot be read: it is a pipe (FIFO), not a file"},
      {"folder.dat", "Export failed: folder.dat cannot be read: it is a folder, not a file"},
      {"zero.dat", "Export failed: zero.dat cannot be read: it is a device, not a file"},
      {"huge.dat", "Export failed: huge.dat is too large for a recorder file (over 2 MB)!"},
  };
  for (const auto& [name, status] : cases) {
    ui.AnswerNextFileSelect(Docs(name));
    Export(ExportItem::RecorderCsv);
    EXPECT_EQ(ui.StatusLine(), std::string(status).substr(0, 72)) << name;
  }
  EXPECT_EQ(FileDialogs(), 4) << "no save dialog followed";
}

// The recording just made is converted with the times its replies were taken: at an interval
// shorter than an exchange the samples are an exchange apart, and the columns say measured time.
// Once the file has changed, only its nominal times are known.
TEST_F(Exports, TheRecordingJustMadeCarriesTheTimesThatHappened) {
  ui.Choose(Ctl::RecRs232Mode, 0);
  ui.Enter(Ctl::RecInterval, 0.01);
  ui.Enter(Ctl::RecSamples, 30);
  ui.Click(Ctl::RecStart);
  ASSERT_EQ(ui.GetText(Ctl::RecState), "DATA-RECORDER COMPLETED!");
  const auto table = [](const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("sample,", 0) == 0) inTable = true;
      if (!inTable) continue;
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
      rows.push_back(cells);
    }
    return rows;
  };
  ui.AnswerNextFileSelect(app.Files.RecordPath);
  Export(ExportItem::RecorderCsv, Docs("measured.csv"));
  auto rows = table(ReadAll(Docs("measured.csv")));
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0][1], "time");
  EXPECT_EQ(rows[0][2], "elapsed_s");
  const double span = std::stod(rows[30][2]) - std::stod(rows[1][2]);
  EXPECT_GT(span, 29 * 72 * sim::ByteTime(19200)) << "an exchange apart, not 0.01 s";
  EXPECT_LT(span, 29 * 0.06);

  std::ofstream(app.Files.RecordPath, std::ios::binary | std::ios::app) << "1\t2\t3\t1\t4\r\n";
  ui.AnswerNextFileSelect(app.Files.RecordPath);
  Export(ExportItem::RecorderCsv, Docs("changed.csv"));
  rows = table(ReadAll(Docs("changed.csv")));
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[0][1], "nominal_time");
  EXPECT_NEAR(std::stod(rows[30][2]) - std::stod(rows[1][2]), 29 * 0.01, 1e-6);
}

TEST_F(Exports, ARightClickShowsTheButtonsHelpAndNoMenu) {
  ui.RightClick(Ctl::MainExport);
  // SetUp hid this box, so its being visible is the work of the right click.
  EXPECT_TRUE(ui.IsVisible(Ctl::MainHelp1));
  EXPECT_TRUE(StartsWith(ui.GetText(Ctl::MainHelp1), "EXPORT-BUTTON:\n"));
  EXPECT_TRUE(ui.Popups().empty());
}

}  // namespace
}  // namespace kvor::program
