#include "gui/context_help.h"

#include <array>

namespace kvor::gui {

namespace {

constexpr std::string_view kVideoGraphHelp =
    "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
    "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of "
    "the\nserial RS232 interface, the graph is\nrefreshed slowly.\n";

constexpr std::array kHelp = {
    HelpEntry{Ctl::MainRun, HelpBox::One,
              "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and "
              "K-VOR sensor...\nA frame of 16 meas.-values is transferred!"},
    HelpEntry{Ctl::MainStop, HelpBox::One,
              "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and K-VOR sensor."},
    HelpEntry{Ctl::MainVideo, HelpBox::One,
              "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at "
              "CCD-line, via\nserial communication interface to PC."},
    HelpEntry{Ctl::MainReset, HelpBox::One,
              "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the "
              "K-VOR-hardware.\nNo software/hardware reset is done !"},
    HelpEntry{Ctl::MainZoom, HelpBox::One,
              "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
              "\nmeasurement-values. RUN-mode"},
    HelpEntry{Ctl::MainSend, HelpBox::One,
              "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the K-VOR-sensor!"},
    HelpEntry{Ctl::MainGet, HelpBox::One,
              "GET-BUTTON:\nGet parameter-frame of K-VOR sensor\nfrom EEPROM- or RAM-memory ..."},
    HelpEntry{Ctl::MainEvalBegin, HelpBox::One,
              "E-BEG:\nSet evaluation begin at the K-VOR sensor\nEvaluation starts with this "
              "pixel ..."},
    HelpEntry{
        Ctl::MainEvalEnd, HelpBox::One,
        "E-END:\nSet evaluation end at the K-VOR sensor\nEvaluation ends with this pixel ..."},
    HelpEntry{Ctl::MainRollGraph, HelpBox::Two,
              "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph "
              "is displayed in a\n'roll-mode', the latest value is rolling from\nthe left "
              "(index=100) to the right.\nThe baudrate of the serial rs232-interface\nlimits the "
              "update-rate of this graph."},
    HelpEntry{Ctl::MainRollGraphMm, HelpBox::Two,
              "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph "
              "is displayed in a\n'roll-mode', the latest value is rolling from\nthe left "
              "(index=100) to the right.\nThe baudrate of the serial rs232-interface\nlimits the "
              "update-rate of this graph."},
    HelpEntry{Ctl::MainVideoGraph, HelpBox::Two, kVideoGraphHelp},
    HelpEntry{Ctl::MainTriggerGraph, HelpBox::Two, kVideoGraphHelp},
    HelpEntry{Ctl::MainLineGraph, HelpBox::Two, kVideoGraphHelp},
    HelpEntry{Ctl::MainConnect, HelpBox::One,
              "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial "
              "rs232 data-transfer"},
    HelpEntry{Ctl::Para1EvalMode, HelpBox::One,
              "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the "
              "K-VOR-sensor."},
    HelpEntry{Ctl::Para1HardwareMode, HelpBox::One,
              "HARDWARE OPERATION-MODE:\nDrop-down element to enable or disable \nharware "
              "components e.g. the button or\npotentiometer at the K-VOR-housing."},
    HelpEntry{Ctl::Para2TriggerMode, HelpBox::One,
              "TRIGGER-MODE:\nSelect a trigg.-mode at the K-VOR-sensor.\nFor external trigger "
              "mode IN0=Pin3[green]\nof 8-pole. female plc-connector is used !"},
    HelpEntry{Ctl::Para1Polarity, HelpBox::One,
              "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital "
              "outputs OUT0,\nand OUT1 at the K-VOR-sensor."},
    HelpEntry{Ctl::Para1Average, HelpBox::Two,
              "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each "
              "main-loop\n-cycle a mean-value is calculated\nfrom the ring-buffer.\nThe switching "
              "frequency is not reduced!\nAveraging affects the analog output\nvoltage "
              "(smoothing)."},
    HelpEntry{Ctl::Para1AnalogMode, HelpBox::One,
              "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The "
              "analog-output\nis connected to /pin8/red/8-pole socket."},
    HelpEntry{Ctl::Para1ZoomMode, HelpBox::One,
              "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n"},
    HelpEntry{Ctl::Para1UpperTolPx, HelpBox::One,
              "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in "
              "[pixel] = distance to\nthe teach-in-value."},
    HelpEntry{Ctl::Para1LowerTolPx, HelpBox::One,
              "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in "
              "[pixel] = distance to\nthe teach-in-value."},
    HelpEntry{Ctl::Para2Power, HelpBox::One,
              "POWER:\nWith this slider, the power of the light-\nsource at the K-VOR-sensor can "
              "be set."},
    HelpEntry{Ctl::Para2IntegrationTime, HelpBox::One,
              "INT-TIME:\nWith this slider, the integration-time\n(shutter-time) for the "
              "ccd-receiver can be set."},
    HelpEntry{Ctl::Para2VideoThreshold, HelpBox::One,
              "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges "
              "can be set.\nIt is displayed by the green horiz. line!"},
    HelpEntry{Ctl::Para2TriggerThreshold, HelpBox::One,
              "V-THD:\nWith edit-field, the trigger-threshold for\nthe internal trigger function "
              "can be set.\nIt is displayed by the black horiz. line!"},
    HelpEntry{Ctl::Para2PowerMode, HelpBox::One,
              "PMODE:\nWith this drop-down, the working-mode\nof the light-source at the "
              "K-VOR-sensor can be set."},
    HelpEntry{Ctl::Para2Teach, HelpBox::One,
              "TEACH-BUTTON:\nStart teach procedure at K-VOR-sensor.\nThe actual pixel-position "
              "== teach value"},
    HelpEntry{Ctl::Para2TeachPx, HelpBox::One,
              "TEACH-VALUE:\nNumerical input field to preset\nan actual pixel-position == teach "
              "value"},
    HelpEntry{Ctl::CalibOpMode, HelpBox::One,
              "OPERATION-MODE:\nBinary-switch to set the operation mode\nof the CCD-receiver."},
    HelpEntry{Ctl::ConnectTryToConnect, HelpBox::Connection,
              "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an "
              "echo! The data-frame is sent\nwith the preset baudrate and com port number."},
    HelpEntry{Ctl::ConnectAccept, HelpBox::Connection,
              "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual "
              "settings for baudrate and com port number."},
    HelpEntry{Ctl::ConnectDiscard, HelpBox::Connection,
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

void ToggleHelp(Ui& ui, HelpBox box, int left, int top, std::string_view text) {
  const Ctl ctl = CtlOf(box);
  ui.Move(ctl, left, top);
  ui.SetVisible(ctl, !ui.IsVisible(ctl));
  ui.SetText(ctl, text);
}

void ShowHelpBeside(Ui& ui, Ctl ctl, int gap, int above) {
  const HelpEntry* help = HelpOf(ctl);
  if (help == nullptr) return;
  const Rect r = ui.Bounds(ctl);
  ToggleHelp(ui, help->box, r.left + r.width + gap, r.top - above, help->text);
}

void ShowHelpFromLeft(Ui& ui, Ctl ctl, int offset, int above) {
  const HelpEntry* help = HelpOf(ctl);
  if (help == nullptr) return;
  const Rect r = ui.Bounds(ctl);
  ToggleHelp(ui, help->box, r.left + offset, r.top - above, help->text);
}

}  // namespace kvor::gui
