/*
 * Saves what the program has measured to files the operator chooses: a graph as PNG or PDF, the
 * roll history or the last video line as CSV, or a recorder file converted to CSV. A chosen menu
 * row leads to an export item, and that item's entry in a table of facts settles which data it
 * needs, the default name and the picture format. RunExport checks that there are data before it
 * opens a file dialog, and collects them after the dialog closes. Recorder files take a path of
 * their own, read and converted before the target is asked. Both paths end in Write, which puts
 * the result on the status line; a cancelled dialog ends the export without a message.
 */
#include "program/exports.h"

#include <array>
#include <system_error>

#include "gui/context_help.h"
#include "gui/video_plot.h"
#include "live/live_csv.h"
#include "recorder/recorder.h"
#include "recorder/recorder_csv.h"
#include "recorder/recorder_file.h"
#include "settings/safe_file.h"
#include "wire/parameter_set.h"

namespace kvor::program {

namespace {

using gui::Ctl;
using gui::Graph;

struct MenuRow {
  // Separators take up an index too, so a menu index is not an item number: RollCsv is item 6 but
  // sits in row 7, RecorderCsv is item 8 in row 10.
  std::optional<ExportItem> item;  // none: a separator
  std::string_view label;
};

constexpr std::array kMenu = {
    MenuRow{ExportItem::RollPng, "Roll graph as PNG..."},
    MenuRow{ExportItem::RollPdf, "Roll graph as PDF..."},
    MenuRow{ExportItem::VideoPng, "Video graph as PNG..."},
    MenuRow{ExportItem::VideoPdf, "Video graph as PDF..."},
    MenuRow{ExportItem::TriggerPng, "Trigger graph as PNG..."},
    MenuRow{ExportItem::TriggerPdf, "Trigger graph as PDF..."},
    MenuRow{std::nullopt, ""},
    MenuRow{ExportItem::RollCsv, "Roll history as CSV..."},
    MenuRow{ExportItem::VideoCsv, "Last video line as CSV..."},
    MenuRow{std::nullopt, ""},
    MenuRow{ExportItem::RecorderCsv, "Recorder file as CSV..."},
};

// What each export writes and what it needs measured first.
enum class Source : std::uint8_t { Roll, Video, RecorderFile };
struct ExportFacts {
  ExportItem item;
  std::optional<Graph> graph;  // the picture's graph (the roll graph: either of the two)
  // Set exactly where graph is set. RunExport reads it without a check once it has a graph, so a
  // new picture row must fill in both.
  std::optional<gui::ImageFormat> format;
  Source source;
  // Empty for the recorder file, whose CSV name comes from the file picked.
  std::string_view defaultName;
  std::string_view filter;
};

constexpr std::array kFacts = {
    ExportFacts{ExportItem::RollPng, Graph::RollGraph, gui::ImageFormat::Png, Source::Roll,
                "ROLL-GRAPH.png", "*.png"},
    ExportFacts{ExportItem::RollPdf, Graph::RollGraph, gui::ImageFormat::Pdf, Source::Roll,
                "ROLL-GRAPH.pdf", "*.pdf"},
    ExportFacts{ExportItem::VideoPng, Graph::VideoGraph, gui::ImageFormat::Png, Source::Video,
                "VIDEO-GRAPH.png", "*.png"},
    ExportFacts{ExportItem::VideoPdf, Graph::VideoGraph, gui::ImageFormat::Pdf, Source::Video,
                "VIDEO-GRAPH.pdf", "*.pdf"},
    ExportFacts{ExportItem::TriggerPng, Graph::TriggerGraph, gui::ImageFormat::Png, Source::Video,
                "TRIGGER-GRAPH.png", "*.png"},
    ExportFacts{ExportItem::TriggerPdf, Graph::TriggerGraph, gui::ImageFormat::Pdf, Source::Video,
                "TRIGGER-GRAPH.pdf", "*.pdf"},
    ExportFacts{ExportItem::RollCsv, std::nullopt, std::nullopt, Source::Roll, "ROLL-HISTORY.csv",
                "*.csv"},
    ExportFacts{ExportItem::VideoCsv, std::nullopt, std::nullopt, Source::Video, "VIDEO-LINE.csv",
                "*.csv"},
    ExportFacts{ExportItem::RecorderCsv, std::nullopt, std::nullopt, Source::RecorderFile, "",
                "*.csv"},
};

// Evaluated at compile time: row i must describe the item with the value i, because FactsOf
// indexes the table directly instead of searching it. A new item needs its row here at the same
// position as in the enum.
constexpr bool FactsInItemOrder() {
  for (std::size_t i = 0; i < kFacts.size(); ++i) {
    if (static_cast<std::size_t>(kFacts[i].item) != i) return false;
  }
  return true;
}
static_assert(FactsInItemOrder(), "kFacts is looked up by ExportItem");

const ExportFacts& FactsOf(ExportItem item) {
  return kFacts[static_cast<int>(item)];
}

// The graphs are pictured at their size on the screen (the form's when they have none yet), a
// PNG twice as fine as the screen.
constexpr int kFormGraphWidth = 492;
constexpr int kFormGraphHeight = 318;
constexpr double kPngScale = 2.0;

constexpr std::string_view kNoRollData = "Nothing to export: no measurement yet - start RUN first!";
constexpr std::string_view kNoVideoData =
    "Nothing to export: no video line yet - start VIDEO first!";

// The error_code overload does not throw. A path that cannot be examined counts as absent, so no
// overwrite question follows.
bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

// The file the operator chooses for an export, asked before an existing one is replaced.
std::optional<std::filesystem::path> ChooseTarget(app::App& app, std::filesystem::path folder,
                                                  std::string name, std::string_view filter) {
  gui::FileSelectRequest request;
  request.startDirectory = std::move(folder);
  request.defaultName = std::move(name);
  request.filter = std::string(filter);
  request.title = "K-VOR-Series Export-File:";
  request.buttonText = "Save";
  auto chosen = app.ui.FileSelectPopup(request);
  if (!chosen) return std::nullopt;
  // The question is asked just for a file that exists. Answering no gives up the whole export,
  // like cancelling the dialog; the file dialog does not come back.
  if (Exists(*chosen) &&
      !app.ui.ConfirmPopup("ATTENTION!", "Export-File already exist! - Overwrite ?")) {
    return std::nullopt;
  }
  return chosen;
}

void Write(app::App& app, const std::filesystem::path& file, std::string_view bytes) {
  // Through the safe writer: a file the operator agreed to replace stays whole when the new one
  // cannot be written (a full disk), and no half-written export is left.
  const std::error_code ec = settings::WriteFileSafely(file, bytes);
  const std::string name = file.filename().string();
  if (ec) {
    app::SetStatusText(app, "Export failed: " + name + ": " + ec.message());
  } else {
    app::SetStatusText(app, "Export saved: " + name);
  }
  app::ShowStatus(app);
}

// Draws a graph from the data the program holds, as the window last showed them, so that a graph
// not on show pictures the same as when it was.
void DrawForPicture(app::App& app, Graph graph) {
  // The axis ranges come from the current profile and are set before plotting. The roll graphs
  // have no branch here: they are pictured with what they already hold.
  if (graph == Graph::VideoGraph) {
    app.ui.SetXRange(Graph::VideoGraph, 1.0, app.Profile.pixelCount);
    app.ui.SetYRange(Graph::VideoGraph, 1.0, app.Profile.videoMax);
    gui::PlotVideoGraph(app, app.Live.WholeVideoLine, app.Live.Lines.VideoThresholdLine,
                        app.Live.VideoXPositions);
  } else if (graph == Graph::TriggerGraph) {
    gui::PlotTriggerGraph(app, app.Live.WholeVideoLine, app.Live.SampleIndexAxis);
  }
}

std::optional<std::string> Picture(app::App& app, Graph graph, gui::ImageFormat format) {
  DrawForPicture(app, graph);
  // A graph without a width or height yet falls back to the form's size. With that size a PNG is
  // asked for as 492 x 318 at scale 2, a PDF at scale 1.
  gui::Rect size = app.ui.Bounds(gui::CtlOf(graph));
  if (size.width <= 0 || size.height <= 0) size = {0, 0, kFormGraphWidth, kFormGraphHeight};
  const double scale = format == gui::ImageFormat::Png ? kPngScale : 1.0;
  return app.ui.RenderGraph(graph, format, size.width, size.height, scale);
}

// A recorder file to CSV: the file chosen stays as it is; the CSV goes beside it under the same
// name, or where the operator says.
void ConvertRecorderFile(app::App& app) {
  gui::FileSelectRequest request;
  // A record path that is empty or a bare file name has no folder, so the dialog then starts in
  // the documents folder.
  request.startDirectory = app.Files.RecordPath.has_parent_path()
                               ? app.Files.RecordPath.parent_path()
                               : app.Files.DocumentsDir;
  request.defaultName = app.Files.RecordPath.filename().string();
  request.filter = "*.dat";
  request.title = "K-VOR-Series Recorder-File to convert:";
  request.buttonText = "Open";
  const auto source = app.ui.FileSelectPopup(request);
  if (!source) return;
  const settings::FileRead read = recorder::ReadRecorderFile(*source);
  const std::string sourceName = source->filename().string();
  if (read.error) {
    // Just the size limit gets its own wording, with the limit in it; other faults are reported in
    // the error's own words.
    const std::string why = read.error == settings::FileFault::TooLarge
                                ? " is too large for a recorder file (over " +
                                      settings::SizeText(recorder::kRecorderFileLimit) + ")!"
                                : " cannot be read: " + read.error.message();
    app::SetStatusText(app, "Export failed: " + sourceName + why);
    app::ShowStatus(app);
    return;
  }
  // The recording just made carries its measured times; any other file its nominal ones.
  const recorder::CsvResult csv = recorder::RecordingToCsv(app, *source, read.bytes);
  // Converted before the target is asked, so a file that is no usable recording fails before the
  // operator has to choose a name.
  if (!csv.ok) {
    app::SetStatusText(app, "Export failed: " + csv.error);
    app::ShowStatus(app);
    return;
  }
  // Only the extension changes: run1.dat is offered as run1.csv in the same folder.
  std::filesystem::path name = source->filename();
  name.replace_extension(".csv");
  const auto target = ChooseTarget(app, source->parent_path(), name.string(), "*.csv");
  if (!target) return;
  std::error_code ec;
  // Compares the files themselves, not their spelling, so another path to the source is caught
  // too. A target that does not exist yet gives false with ec set, which is right here: a new file
  // cannot be the source. This must stay before Write, which would replace the recording.
  if (std::filesystem::equivalent(*source, *target, ec)) {
    app::SetStatusText(app, "Export failed: the CSV-File would replace the recorder file!");
    app::ShowStatus(app);
    return;
  }
  Write(app, *target, csv.csv);
}

}  // namespace

std::vector<std::string> ExportMenuItems() {
  std::vector<std::string> items;
  items.reserve(kMenu.size());
  // Separators go in as empty labels, which keeps the list's indices equal to the rows of kMenu
  // that ExportItemAt looks up.
  for (const MenuRow& row : kMenu) items.emplace_back(row.label);
  return items;
}

std::optional<ExportItem> ExportItemAt(int menuIndex) {
  // Out of range and a separator both give none, so callers need one check for either.
  if (menuIndex < 0 || menuIndex >= static_cast<int>(kMenu.size())) return std::nullopt;
  return kMenu[menuIndex].item;
}

int MenuIndexOf(ExportItem item) {
  for (int i = 0; i < static_cast<int>(kMenu.size()); ++i) {
    // A separator's empty optional never equals an item, so separators are passed over. VideoPng
    // gives 2.
    if (kMenu[i].item == item) return i;
  }
  return -1;
}

std::string_view DefaultExportName(ExportItem item) {
  return FactsOf(item).defaultName;
}

std::optional<Graph> GraphOfExport(const app::App& app, ExportItem item) {
  const std::optional<Graph> graph = FactsOf(item).graph;
  // CSV items leave here with none, the video and trigger graphs as they stand. RollGraph in the
  // table stands for either roll graph: the visible one is taken, and with neither visible the
  // profile's layout decides, B meaning the one in millimetres.
  if (graph != Graph::RollGraph) return graph;
  for (Graph roll : {Graph::RollGraph, Graph::RollGraphMm}) {
    if (app.ui.IsVisible(gui::CtlOf(roll))) return roll;
  }
  return app.Profile.layout == wire::Layout::B ? Graph::RollGraphMm : Graph::RollGraph;
}

ExportItem ExportItemOnShow(const app::App& app) {
  if (app.ui.IsVisible(gui::CtlOf(Graph::VideoGraph))) return ExportItem::VideoPng;
  if (app.ui.IsVisible(gui::CtlOf(Graph::TriggerGraph))) return ExportItem::TriggerPng;
  // Also the answer when no graph is visible, so the menu has a row to start from in any case.
  return ExportItem::RollPng;
}

void RunExport(app::App& app, ExportItem item) {
  const ExportFacts& facts = FactsOf(item);
  if (facts.source == Source::RecorderFile) {
    ConvertRecorderFile(app);
    return;
  }
  // Roll exports need at least one sample, video and trigger exports a video line read. Checking
  // first spares the operator a file dialog that could lead to nothing.
  const bool measured =
      facts.source == Source::Roll ? app.Roll.RollSamples > 0 : app.Live.VideoLineRead;
  if (!measured) {
    app::SetStatusText(app, facts.source == Source::Roll ? kNoRollData : kNoVideoData);
    app::ShowStatus(app);
    return;
  }
  const auto target =
      ChooseTarget(app, app.Files.DocumentsDir, std::string(facts.defaultName), facts.filter);
  if (!target) return;

  // The data as they are now, after the dialog: run or video mode may have gone on meanwhile.
  std::optional<std::string> bytes;
  // Having a graph is what tells a picture from a CSV; the source then separates the two CSV
  // kinds. Recorder files returned above, so the last branch is the video line.
  if (const auto graph = GraphOfExport(app, item)) {
    bytes = Picture(app, *graph, *facts.format);
    if (!bytes) {
      app::SetStatusText(app, "Export failed: the graph could not be drawn!");
      app::ShowStatus(app);
      return;
    }
  } else if (facts.source == Source::Roll) {
    // RollCsv has no graph of its own, so the unit is found by asking which roll graph RollPng
    // would picture. The CSV thus has the same unit as that graph.
    const bool mm = GraphOfExport(app, ExportItem::RollPng) == Graph::RollGraphMm;
    bytes = live::RollHistoryCsv(app.Roll.RollHistory, app.Roll.RollSamples,
                                 mm ? live::RollUnit::Millimetre : live::RollUnit::Pixel);
  } else {
    bytes =
        live::VideoLineCsv(app.Live.WholeVideoLine, app.Live.VideoXPositions,
                           app.Live.Lines.VideoThresholdLine, app.Live.Lines.TriggerThresholdLine);
  }
  // Each branch above has filled bytes or returned, so it holds a value here.
  Write(app, *target, *bytes);
}

void CC_BTNExport(app::App& app, gui::Event event) {
  if (event == gui::Event::RightClick) {
    gui::ToggleHelpOf(app.ui, Ctl::MainExport);
    return;
  }
  if (event != gui::Event::Commit) return;
  const auto chosen =
      app.ui.MenuPopup(Ctl::MainExport, ExportMenuItems(), MenuIndexOf(ExportItemOnShow(app)));
  if (!chosen) return;
  // A separator's row yields no item, and nothing is exported.
  if (const auto item = ExportItemAt(*chosen)) RunExport(app, *item);
}

}  // namespace kvor::program
