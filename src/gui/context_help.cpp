#include "gui/context_help.h"

#include <array>

namespace kvor::gui {

namespace {

constexpr std::string_view kVideoGraphHelp =
    "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
    "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of "
    "the\nserial RS232 interface, the graph is\nrefreshed slowly.\n";

constexpr std::string_view kUpperToleranceHelp =
    "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in "
    "[pixel] = distance to\nthe teach-in-value.";
constexpr std::string_view kLowerToleranceHelp =
    "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in "
    "[pixel] = distance to\nthe teach-in-value.";
constexpr std::string_view kTeachValueHelp =
    "TEACH-VALUE:\nNumerical input field to preset\nan actual pixel-position == teach value";

// Beside the control: `gap` pixels right of its right edge, `above` pixels above its top.
constexpr Placement RightOf(int gap, int above) {
  return {.anchor = std::nullopt, .widths = 1, .dx = gap, .dy = -above};
}
// Measured from the control's left edge (a negative offset lies left of it).
constexpr Placement FromLeft(int offset, int above) {
  return {.anchor = std::nullopt, .widths = 0, .dx = offset, .dy = -above};
}
// Left of the control, a width and `gap` pixels further left of its left edge.
constexpr Placement LeftOf(int gap, int above) {
  return {.anchor = std::nullopt, .widths = -1, .dx = -gap, .dy = -above};
}
// Beside another control: the millimetre fields show their pixel fields' help, placed there.
constexpr Placement RightOfOther(Ctl anchor, int gap, int above) {
  return {.anchor = anchor, .widths = 1, .dx = gap, .dy = -above};
}
constexpr Placement FromLeftOfOther(Ctl anchor, int offset, int above) {
  return {.anchor = anchor, .widths = 0, .dx = offset, .dy = -above};
}
// The graphs' help stands inside the roll graph, whichever graph was clicked.
constexpr Placement kInRollGraph = {.anchor = Ctl::MainRollGraph, .widths = 0, .dx = 80, .dy = 40};

constexpr std::array kHelp = {
    HelpEntry{Ctl::MainRun, HelpBox::One, RightOf(10, 10),
              "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and "
              "K-VOR sensor...\nA frame of 16 meas.-values is transferred!"},
    HelpEntry{Ctl::MainStop, HelpBox::One, RightOf(10, 10),
              "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and K-VOR sensor."},
    HelpEntry{Ctl::MainVideo, HelpBox::One, RightOf(10, 10),
              "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at "
              "CCD-line, via\nserial communication interface to PC."},
    HelpEntry{Ctl::MainReset, HelpBox::One, RightOf(10, 10),
              "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the "
              "K-VOR-hardware.\nNo software/hardware reset is done !"},
    HelpEntry{Ctl::MainZoom, HelpBox::One, RightOf(10, 10),
              "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
              "\nmeasurement-values. RUN-mode"},
    // At the window's right edge: the box opens to the left, above the button.
    HelpEntry{Ctl::MainExport, HelpBox::One, FromLeft(-310, 100),
              "EXPORT-BUTTON:\nSave the roll-, video- or trigger-graph\nas PNG or PDF, the roll "
              "history or the\nlast video line as CSV, or convert a\nrecorder file to CSV."},
    HelpEntry{Ctl::MainSend, HelpBox::One, RightOf(20, 20),
              "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the K-VOR-sensor!"},
    HelpEntry{Ctl::MainGet, HelpBox::One, RightOf(20, 20),
              "GET-BUTTON:\nGet parameter-frame of K-VOR sensor\nfrom EEPROM- or RAM-memory ..."},
    HelpEntry{Ctl::MainEvalBegin, HelpBox::One, RightOf(10, 20),
              "E-BEG:\nSet evaluation begin at the K-VOR sensor\nEvaluation starts with this "
              "pixel ..."},
    HelpEntry{
        Ctl::MainEvalEnd, HelpBox::One, LeftOf(100, 20),
        "E-END:\nSet evaluation end at the K-VOR sensor\nEvaluation ends with this pixel ..."},
    HelpEntry{Ctl::MainRollGraph, HelpBox::Two, kInRollGraph,
              "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph "
              "is displayed in a\n'roll-mode', the latest value is rolling from\nthe left "
              "(index=100) to the right.\nThe baudrate of the serial rs232-interface\nlimits the "
              "update-rate of this graph."},
    HelpEntry{Ctl::MainRollGraphMm, HelpBox::Two, kInRollGraph,
              "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph "
              "is displayed in a\n'roll-mode', the latest value is rolling from\nthe left "
              "(index=100) to the right.\nThe baudrate of the serial rs232-interface\nlimits the "
              "update-rate of this graph."},
    HelpEntry{Ctl::MainVideoGraph, HelpBox::Two, kInRollGraph, kVideoGraphHelp},
    HelpEntry{Ctl::MainTriggerGraph, HelpBox::Two, kInRollGraph, kVideoGraphHelp},
    HelpEntry{Ctl::MainLineGraph, HelpBox::Two, kInRollGraph, kVideoGraphHelp},
    HelpEntry{Ctl::MainConnect, HelpBox::One, RightOf(10, 35),
              "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial "
              "rs232 data-transfer"},
    HelpEntry{Ctl::Para1EvalMode, HelpBox::One, RightOf(20, 10),
              "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the "
              "K-VOR-sensor."},
    HelpEntry{Ctl::Para1HardwareMode, HelpBox::One, RightOf(20, 10),
              "HARDWARE OPERATION-MODE:\nDrop-down element to enable or disable \nharware "
              "components e.g. the button or\npotentiometer at the K-VOR-housing."},
    HelpEntry{Ctl::Para2TriggerMode, HelpBox::One, RightOf(20, 10),
              "TRIGGER-MODE:\nSelect a trigg.-mode at the K-VOR-sensor.\nFor external trigger "
              "mode IN0=Pin3[green]\nof 8-pole. female plc-connector is used !"},
    HelpEntry{Ctl::Para1Polarity, HelpBox::One, RightOf(20, 10),
              "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital "
              "outputs OUT0,\nand OUT1 at the K-VOR-sensor."},
    HelpEntry{Ctl::Para1Average, HelpBox::Two, RightOf(20, 10),
              "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each "
              "main-loop\n-cycle a mean-value is calculated\nfrom the ring-buffer.\nThe switching "
              "frequency is not reduced!\nAveraging affects the analog output\nvoltage "
              "(smoothing)."},
    HelpEntry{Ctl::Para1AnalogMode, HelpBox::One, RightOf(20, 10),
              "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The "
              "analog-output\nis connected to /pin8/red/8-pole socket."},
    HelpEntry{Ctl::Para1ZoomMode, HelpBox::One, RightOf(20, 10),
              "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n"},
    HelpEntry{Ctl::Para1UpperTolPx, HelpBox::One, RightOf(20, 10), kUpperToleranceHelp},
    HelpEntry{Ctl::Para1UpperTolMm, HelpBox::One, RightOfOther(Ctl::Para1UpperTolPx, 20, 10),
              kUpperToleranceHelp},
    HelpEntry{Ctl::Para1LowerTolPx, HelpBox::One, RightOf(20, 10), kLowerToleranceHelp},
    HelpEntry{Ctl::Para1LowerTolMm, HelpBox::One, RightOfOther(Ctl::Para1LowerTolPx, 20, 10),
              kLowerToleranceHelp},
    HelpEntry{Ctl::Para2Power, HelpBox::One, RightOf(190, 10),
              "POWER:\nWith this slider, the power of the light-\nsource at the K-VOR-sensor can "
              "be set."},
    HelpEntry{Ctl::Para2IntegrationTime, HelpBox::One, RightOf(50, 10),
              "INT-TIME:\nWith this slider, the integration-time\n(shutter-time) for the "
              "ccd-receiver can be set."},
    HelpEntry{Ctl::Para2VideoThreshold, HelpBox::One, RightOf(50, 10),
              "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges "
              "can be set.\nIt is displayed by the green horiz. line!"},
    HelpEntry{Ctl::Para2TriggerThreshold, HelpBox::One, RightOf(30, 10),
              "V-THD:\nWith edit-field, the trigger-threshold for\nthe internal trigger function "
              "can be set.\nIt is displayed by the black horiz. line!"},
    HelpEntry{Ctl::Para2PowerMode, HelpBox::One, RightOf(25, 10),
              "PMODE:\nWith this drop-down, the working-mode\nof the light-source at the "
              "K-VOR-sensor can be set."},
    HelpEntry{Ctl::Para2Teach, HelpBox::One, FromLeft(90, 10),
              "TEACH-BUTTON:\nStart teach procedure at K-VOR-sensor.\nThe actual pixel-position "
              "== teach value"},
    HelpEntry{Ctl::Para2TeachPx, HelpBox::One, FromLeft(250, 10), kTeachValueHelp},
    HelpEntry{Ctl::Para2Compare, HelpBox::One, FromLeft(-200, 36),
              "COMPARE WITH FILE BUTTON:\nLists each parameter a parameter file\nholds "
              "otherwise than the panels,\nin the panels' units. Sends nothing."},
    HelpEntry{Ctl::Para2TeachMm, HelpBox::One, FromLeftOfOther(Ctl::Para2TeachPx, 250, 10),
              kTeachValueHelp},
    HelpEntry{Ctl::CalibOpMode, HelpBox::One, RightOf(160, 10),
              "OPERATION-MODE:\nBinary-switch to set the operation mode\nof the CCD-receiver."},
    HelpEntry{Ctl::ConnectTryToConnect, HelpBox::Connection, FromLeft(15, 65),
              "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an "
              "echo! The data-frame is sent\nwith the preset baudrate and com port number."},
    HelpEntry{Ctl::ConnectSearch, HelpBox::Connection, FromLeft(-80, -36),
              "SEARCH BUTTON:\nTries every port listed at every baudrate\n(the preset one "
              "first) and lists the sensors\nthat answered. Esc or DISCARD stops it."},
    HelpEntry{Ctl::ConnectAccept, HelpBox::Connection, FromLeft(10, 65),
              "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual "
              "settings for baudrate and com port number."},
    HelpEntry{Ctl::ConnectDiscard, HelpBox::Connection, FromLeft(-200, 65),
              "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate "
              "and com port number."},
};

}  // namespace

Ctl CtlOf(HelpBox box) {
  switch (box) {
    case HelpBox::One:
      return Ctl::MainHelp1;
    case HelpBox::Two:
      return Ctl::MainHelp2;
    case HelpBox::Connection:
      return Ctl::ConnectHelp;
  }
  return Ctl::MainHelp1;
}

const HelpEntry* HelpOf(Ctl ctl) {
  for (const auto& entry : kHelp) {
    if (entry.ctl == ctl) return &entry;
  }
  return nullptr;
}

bool HandleHelpClick(Ui& ui, Ctl ctl, Event event) {
  if (ctl == CtlOf(HelpBox::One) || ctl == CtlOf(HelpBox::Two) ||
      ctl == CtlOf(HelpBox::Connection)) {
    if (event == Event::LeftClick || event == Event::RightClick) ui.SetVisible(ctl, false);
    return true;
  }
  if (event != Event::RightClick || HelpOf(ctl) == nullptr) return false;
  ToggleHelpOf(ui, ctl);
  return true;
}

void ToggleHelpOf(Ui& ui, Ctl ctl) {
  const HelpEntry* help = HelpOf(ctl);
  if (help == nullptr) return;
  const Rect r = ui.Bounds(help->place.anchor.value_or(ctl));
  const Ctl box = CtlOf(help->box);
  ui.Move(box, r.left + help->place.widths * r.width + help->place.dx, r.top + help->place.dy);
  ui.SetVisible(box, !ui.IsVisible(box));
  ui.SetText(box, help->text);
}

}  // namespace kvor::gui
