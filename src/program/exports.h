// The Export button of the main panel: pictures of the roll, video and trigger graphs (PNG, PDF),
// the roll graph's history and the last video line as CSV, and a recorder file converted to CSV
// beside it. Everything goes through the file dialog, starting in the documents folder, and the
// outcome is told on the status line. A graph with nothing measured yet is not exported: the
// status line says what to start first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace kvor::program {

enum class ExportItem : std::uint8_t {
  RollPng,
  RollPdf,
  VideoPng,
  VideoPdf,
  TriggerPng,
  TriggerPdf,
  RollCsv,
  VideoCsv,
  RecorderCsv,
};

// The export menu's items in their order (an empty item is a separator), and the export an item
// of it stands for.
std::vector<std::string> ExportMenuItems();
std::optional<ExportItem> ExportItemAt(int menuIndex);
int MenuIndexOf(ExportItem item);

// The name the file dialog offers for an export.
std::string_view DefaultExportName(ExportItem item);

// The graph an export pictures, or nothing for the CSV exports. The roll graph is the one on show,
// or else the one of the connected sensor's layout.
std::optional<gui::Graph> GraphOfExport(const app::App& app, ExportItem item);

// The item the menu opens on: the graph on show as PNG, so that Enter exports what the operator
// sees.
ExportItem ExportItemOnShow(const app::App& app);

// Runs one export: asks for the file (and before overwriting one), writes it and tells the
// outcome on the status line.
void RunExport(app::App& app, ExportItem item);

// The Export button: its menu on a commit, its help on a right click.
void CC_BTNExport(app::App& app, gui::Event event);

}  // namespace kvor::program
