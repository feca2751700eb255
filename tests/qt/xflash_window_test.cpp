// An X-FLASH write in the real window against kvor-mz-sim on a pseudo-terminal: the operator
// opens the service mode with a right double-click on the title, loads a calibration file through
// the dialog and writes; while the write runs the measurement graph shows the bar growing. A
// picture of the window half-way is kept in build/screenshots/xflash-write-<sub-version>.png.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qcustomplot.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace kvor {
namespace {

using gui::Ctl;

// Pixels of the bar's green inside the widget's area of the picture.
int GreenPixels(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == QColor(0, 255, 0)) ++n;
    }
  }
  return n;
}

struct Form {
  const char* subVersion;
  int grabAfterMs;            // about half-way through the write at 115200 baud
  double rangeMin, rangeMax;  // the graph's x range while it runs (0: the pixel range)
  const char* statusPrefix;   // of the status line half-way
};

class XFlashWindow : public ::testing::TestWithParam<Form>,
                     protected test::FusionStyle,
                     protected test::WindowRig {
 protected:
  XFlashWindow() : WindowRig("xflash_window") {}
};

TEST_P(XFlashWindow, TheWriteShowsItsProgressInTheMeasurementGraph) {
  const Form form = GetParam();
  std::ofstream(dir / "MZ-Vediv.ini") << "[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 4\r\n";
  test::SimProcess sim(dir, 1, {"--sub-version", form.subVersion, "--baud-index", "4"});
  ASSERT_TRUE(sim.Ready()) << sim.Output();

  program::Startup(app);
  window.show();
  ASSERT_EQ(app.Sensor.HardwareSubVersion, std::stoi(form.subVersion))
      << ui.GetText(Ctl::MainStatusLine);
  const bool newer = app.Sensor.HardwareSubVersion >= 318;

  test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabCalib));
  ASSERT_TRUE(ui.IsPanelVisible(gui::Panel::Calib));
  test::RightDoubleClick(ui.WidgetOf(Ctl::CalibTitle));
  ASSERT_TRUE(app.Calib.CalibServiceMode);
  ASSERT_FALSE(ui.WidgetOf(Ctl::CalibWrite)->isHidden());

  // The sectioned form from sub-version 318 on, else the bare list (values stored + 32767).
  std::string table = newer ? "[HEADER]\r\nINFO0\t1\r\nINFO1\t2411\r\nSPAN\t30000\r\n"
                              "START\t20000\r\nINFO2\t0\r\nSIZE\t2048\r\n[XFLASH]\r\n"
                            : "";
  for (int i = 0; i < 2048; ++i) table += std::to_string(i * 31 - (newer ? 0 : 32767)) + "\r\n";
  std::ofstream(dir / "XF-LINEAR.DAT", std::ios::binary) << table;
  test::WhenShown<QFileDialog>([](QFileDialog* d) {
    QMetaObject::invokeMethod(d, "accept");  // the default name, XF-LINEAR.DAT
  });
  test::ClickAndSettle(ui.WidgetOf(Ctl::CalibFileButton));
  ASSERT_EQ(std::filesystem::path(ui.GetText(Ctl::CalibFileName)).filename(), "XF-LINEAR.DAT")
      << ui.GetText(Ctl::MainStatusLine);
  ASSERT_EQ(app.Calib.CalibrationWords[2047], 2047 * 31);
  for (Ctl box : {Ctl::CalibWriteInfo, Ctl::CalibWriteTable}) {
    static_cast<QCheckBox*>(ui.WidgetOf(box))->click();
  }

  // Half-way through the write, a picture of the window.
  QImage shot;
  QCPRange range;
  std::string status;
  QTimer::singleShot(form.grabAfterMs, [&] {
    shot = window.grab().toImage();
    range = static_cast<QCustomPlot*>(ui.WidgetOf(Ctl::MainLineGraph))->xAxis->range();
    status = ui.GetText(Ctl::MainStatusLine);
  });
  test::ClickAndSettle(ui.WidgetOf(Ctl::CalibWrite));
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine),
            newer ? "XF-write successful!" : "X-FLASH Data successfully written!");

  ASSERT_FALSE(shot.isNull()) << "the window was not drawn while the write ran";
  const auto shots = test::BinDir() / "screenshots";
  std::filesystem::create_directories(shots);
  const std::string name = std::string("xflash-write-") + form.subVersion + ".png";
  shot.save(QString::fromStdString((shots / name).string()));
  EXPECT_EQ(range.lower, form.rangeMin);
  EXPECT_EQ(range.upper, form.rangeMax);
  EXPECT_EQ(status.rfind(form.statusPrefix, 0), 0u) << status;
  QWidget* graph = ui.WidgetOf(Ctl::MainLineGraph);
  const QRect area(graph->mapTo(&window, QPoint(0, 0)), graph->size());
  EXPECT_GT(GreenPixels(shot, area), 500) << "the bar shows in the measurement graph";

  // Afterwards the graph is the pixel graph again.
  const QCPRange after = static_cast<QCustomPlot*>(graph)->xAxis->range();
  EXPECT_EQ(after.lower, 1);
  EXPECT_EQ(after.upper, app.Profile.pixelCount);
  window.close();
}

INSTANTIATE_TEST_SUITE_P(BothForms, XFlashWindow,
                         ::testing::Values(Form{"318", 3000, 0x1000, 0x1A00, "XF-write OK: PAGE"},
                                           Form{"317", 1500, 1, 2048, "X-FLASH-write OK: PAGE"}),
                         [](const auto& info) {
                           return std::string("Sub") + info.param.subVersion;
                         });

}  // namespace
}  // namespace kvor
