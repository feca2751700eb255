#include "gui/qt/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QScrollArea>

#include <algorithm>

#include "gui/navigation.h"
#include "qcustomplot.h"
#include "ui_calib_panel.h"
#include "ui_connect_panel.h"
#include "ui_main_panel.h"
#include "ui_para1_panel.h"
#include "ui_para2_panel.h"
#include "ui_recorder_panel.h"

namespace kvor::gui {

namespace {

struct GraphLook {
  const char* name;
  const char* xLabel;
  const char* yLabel;
  double xMin, xMax, yMin, yMax;
  bool yTicks;
};

// Axis titles and start ranges; the program sets the ranges it needs as it draws.
constexpr GraphLook kGraphLooks[] = {
    {"MainRollGraph", "sample", "position [pixel]", 0, 100, 0, 1024, true},
    {"MainRollGraphMm", "sample", "position [mm]", 0, 100, 0, 100, true},
    {"MainVideoGraph", "pixel", "video level", 1, 1024, 0, 255, true},
    {"MainTriggerGraph", "sample index", "video level", 0, 255, 0, 255, true},
    {"MainLineGraph", "pixel", "", 1, 1024, 0, 1, false},
};

void SetUpGraph(QCustomPlot* plot, const GraphLook& look) {
  QFont tickFont = plot->font();
  tickFont.setPointSize(8);
  QFont labelFont = plot->font();
  labelFont.setPointSize(8);
  for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
    axis->setTickLabelFont(tickFont);
    axis->setLabelFont(labelFont);
    axis->grid()->setPen(QPen(QColor(215, 215, 215), 1, Qt::DotLine));
  }
  plot->xAxis->setLabel(QString::fromLatin1(look.xLabel));
  plot->yAxis->setLabel(QString::fromLatin1(look.yLabel));
  plot->xAxis->setRange(look.xMin, look.xMax);
  plot->yAxis->setRange(look.yMin, look.yMax);
  plot->yAxis->setTickLabels(look.yTicks);
  plot->yAxis->setTicks(look.yTicks);
  plot->axisRect()->setMargins(QMargins(0, 0, 0, 0));
  plot->axisRect()->setAutoMargins(QCP::msAll);
  plot->setNoAntialiasingOnDrag(true);
  plot->setContextMenuPolicy(Qt::PreventContextMenu);
}

// The graphs give up at most this much height when the window is smaller than the form; below
// that the panel scrolls. It keeps the line graph readable and, with the window 700 pixels high,
// the button row, the measured values and the status line in view.
constexpr int kMostShrink = 92;

// Where the main form's columns end: the big graph on the right, the line graph below the tab
// panels on the left.
constexpr int kRightColumnLeft = 500;
constexpr int kBigGraphBottom = 423;
constexpr int kLineGraphBottom = 664;
constexpr int kStatusRowTop = 700;
constexpr int kStatusLineRight = 844;

bool IsBigGraph(const QString& name) {
  return name == QLatin1String("MainRollGraph") || name == QLatin1String("MainRollGraphMm") ||
         name == QLatin1String("MainVideoGraph") || name == QLatin1String("MainTriggerGraph");
}

template <class Form>
QFrame* BuildChildPanel(Form& form, QWidget* parent) {
  auto* panel = new QFrame(parent);
  form.setupUi(panel);
  return panel;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      main_(new ::Ui::MainPanel),
      para1_(new ::Ui::Para1Panel),
      para2_(new ::Ui::Para2Panel),
      recorder_(new ::Ui::RecorderPanel),
      calib_(new ::Ui::CalibPanel),
      connect_(new ::Ui::ConnectPanel) {
  auto* mainPanel = new QWidget;
  main_->setupUi(mainPanel);
  setWindowTitle(mainPanel->windowTitle());
  natural_ = mainPanel->size();
  // Every widget of the form, as the form places it; the tab panels, the connection popup, the
  // help boxes and the logo are placed by the program and keep their places.
  for (QObject* child : mainPanel->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || w == main_->MainLogo || w == main_->MainHelp1 || w == main_->MainHelp2) {
      continue;
    }
    const QRect r = w->geometry();
    Anchor a{w, r, false, false, false, false};
    if (IsBigGraph(w->objectName())) {
      a.growX = a.growY = true;
    } else if (w == main_->MainLineGraph) {
      a.growY = true;
    } else if (w == main_->MainBanner) {
      a.growX = true;
    } else if ((r.left() >= kRightColumnLeft && r.top() >= kBigGraphBottom) ||
               r.top() >= kLineGraphBottom) {
      // Below a graph: the displays, the analog outputs, the window row, the status row.
      a.moveY = true;
      a.growX = w == main_->MainStatusLine;
      a.moveX = r.top() >= kStatusRowTop && r.left() >= kStatusLineRight;
    }
    anchors_.push_back(a);
  }
  mainPanel->setMinimumSize(natural_.width(), natural_.height() - kMostShrink);
  mainPanel->installEventFilter(this);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(mainPanel);
  setCentralWidget(scroll);

  panels_[static_cast<int>(Panel::Main)] = mainPanel;
  panels_[static_cast<int>(Panel::Para1)] = BuildChildPanel(*para1_, mainPanel);
  panels_[static_cast<int>(Panel::Para2)] = BuildChildPanel(*para2_, mainPanel);
  panels_[static_cast<int>(Panel::Recorder)] = BuildChildPanel(*recorder_, mainPanel);
  panels_[static_cast<int>(Panel::Calib)] = BuildChildPanel(*calib_, mainPanel);
  panels_[static_cast<int>(Panel::Connect)] = BuildChildPanel(*connect_, mainPanel);

  // The tab panels share one place below the button row; PARA 1 shows at start.
  for (Panel p : {Panel::Para1, Panel::Para2, Panel::Recorder, Panel::Calib}) {
    QWidget* panel = panels_[static_cast<int>(p)];
    panel->move(kTabPanelLeft, kTabPanelTop);
    panel->setVisible(p == Panel::Para1);
  }
  main_->MainTabPara1->setChecked(true);
  main_->MainRam->setChecked(true);

  // The connection popup lies above everything but the help boxes and waits hidden.
  QWidget* connect = panels_[static_cast<int>(Panel::Connect)];
  connect->move(kConnectPanelLeft, kConnectPanelTop);
  connect->hide();
  connect->raise();
  main_->MainHelp1->raise();
  main_->MainHelp2->raise();

  for (const GraphLook& look : kGraphLooks) {
    if (auto* plot = mainPanel->findChild<QCustomPlot*>(QString::fromLatin1(look.name))) {
      SetUpGraph(plot, look);
    }
  }

  resize(natural_);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program decides how to close (settings, port); the window itself just goes.
  if (onPanelEvent) onPanelEvent(Event::Close);
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (onPanelEvent) onPanelEvent(Event::Resize);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panels_[static_cast<int>(Panel::Main)] && event->type() == QEvent::Resize) {
    StretchToPanel();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::StretchToPanel() {
  const QWidget* panel = panels_[static_cast<int>(Panel::Main)];
  const int dx = std::max(panel->width() - natural_.width(), 0);
  const int dy = std::max(panel->height() - natural_.height(), -kMostShrink);
  for (const Anchor& a : anchors_) {
    QRect r = a.natural;
    if (a.growX) r.setWidth(r.width() + dx);
    if (a.growY) r.setHeight(r.height() + dy);
    if (a.moveX) r.translate(dx, 0);
    if (a.moveY) r.translate(0, dy);
    if (a.widget->geometry() != r) a.widget->setGeometry(r);
  }
}

}  // namespace kvor::gui
