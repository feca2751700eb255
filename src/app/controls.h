// Every panel and control the program addresses, by role. The Qt side finds each control's widget
// by the name given here (the widget's object name), so adding a control is one line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kvor::gui {

enum class Panel : std::uint8_t { Main, Para1, Para2, Recorder, Calib, Connect };
inline constexpr int kPanelCount = 6;

enum class Kind : std::uint8_t {
  Button,   // push button
  Toggle,   // toggle button (pressed / released)
  Radio,    // radio button
  Check,    // check box or binary switch
  Numeric,  // numeric entry or display
  Text,     // one-line text field or label
  TextBox,  // multi-line text box
  Ring,     // drop-down list
  Slider,
  Led,  // indicator light
  Picture,
  Combo,  // editable drop-down with history
  List,   // list box: rows the operator picks one of
  Graph,
  Decoration,  // frame or group box
};

// X(name, panel, kind)
#define KVOR_CONTROLS(X)                    \
  X(MainRun, Main, Button)                  \
  X(MainStop, Main, Button)                 \
  X(MainVideo, Main, Button)                \
  X(MainSend, Main, Button)                 \
  X(MainGet, Main, Button)                  \
  X(MainRam, Main, Radio)                   \
  X(MainEeprom, Main, Radio)                \
  X(MainFile, Main, Radio)                  \
  X(MainTabPara1, Main, Toggle)             \
  X(MainTabPara2, Main, Toggle)             \
  X(MainTabRecorder, Main, Toggle)          \
  X(MainTabCalib, Main, Toggle)             \
  X(MainEvalBegin, Main, Numeric)           \
  X(MainEvalEnd, Main, Numeric)             \
  X(MainComPort, Main, Numeric)             \
  X(MainAnalogGroup, Main, Decoration)      \
  X(MainAnalog1, Main, Numeric)             \
  X(MainAnalog2, Main, Numeric)             \
  X(MainAnalog3, Main, Numeric)             \
  X(MainReset, Main, Button)                \
  X(MainLeftEdge, Main, Numeric)            \
  X(MainRightEdge, Main, Numeric)           \
  X(MainMeasuredValue, Main, Numeric)       \
  X(MainMeasuredMm, Main, Numeric)          \
  X(MainUpperTolMm, Main, Numeric)          \
  X(MainLowerTolMm, Main, Numeric)          \
  X(MainOut0, Main, Led)                    \
  X(MainOut1, Main, Led)                    \
  X(MainStatusLine, Main, Text)             \
  X(MainRollGraph, Main, Graph)             \
  X(MainRollGraphMm, Main, Graph)           \
  X(MainVideoGraph, Main, Graph)            \
  X(MainTriggerGraph, Main, Graph)          \
  X(MainLineGraph, Main, Graph)             \
  X(MainZoom, Main, Toggle)                 \
  X(MainConnect, Main, Toggle)              \
  X(MainHelp1, Main, TextBox)               \
  X(MainHelp2, Main, TextBox)               \
  X(MainBanner, Main, Decoration)           \
  X(MainLogo, Main, Picture)                \
  X(MainExport, Main, Button)               \
  X(Para1EvalMode, Para1, Ring)             \
  X(Para1UpperTolPx, Para1, Numeric)        \
  X(Para1LowerTolPx, Para1, Numeric)        \
  X(Para1UpperTolMm, Para1, Numeric)        \
  X(Para1LowerTolMm, Para1, Numeric)        \
  X(Para1HardwareMode, Para1, Ring)         \
  X(Para1Polarity, Para1, Ring)             \
  X(Para1Average, Para1, Ring)              \
  X(Para1ZoomMode, Para1, Ring)             \
  X(Para1AnalogMode, Para1, Ring)           \
  X(Para2Power, Para2, Slider)              \
  X(Para2IntegrationTime, Para2, Numeric)   \
  X(Para2VideoThreshold, Para2, Slider)     \
  X(Para2PowerMode, Para2, Ring)            \
  X(Para2TriggerThreshold, Para2, Numeric)  \
  X(Para2TeachPx, Para2, Numeric)           \
  X(Para2TeachMm, Para2, Numeric)           \
  X(Para2TriggerMode, Para2, Ring)          \
  X(Para2Teach, Para2, Button)              \
  X(Para2Compare, Para2, Button)            \
  X(RecState, Recorder, Text)               \
  X(RecSamples, Recorder, Numeric)          \
  X(RecRs232Mode, Recorder, Ring)           \
  X(RecFileName, Recorder, Text)            \
  X(RecFileButton, Recorder, Button)        \
  X(RecInterval, Recorder, Numeric)         \
  X(RecStart, Recorder, Button)             \
  X(RecStop, Recorder, Button)              \
  X(RecCounter, Recorder, Numeric)          \
  X(RecDays, Recorder, Numeric)             \
  X(RecHours, Recorder, Numeric)            \
  X(RecMinutes, Recorder, Numeric)          \
  X(RecSeconds, Recorder, Numeric)          \
  X(RecDate, Recorder, Text)                \
  X(RecTime, Recorder, Text)                \
  X(CalibTitle, Calib, Text)                \
  X(CalibOpMode, Calib, Check)              \
  X(CalibModelText, Calib, TextBox)         \
  X(CalibFileName, Calib, Text)             \
  X(CalibFileButton, Calib, Button)         \
  X(CalibInfo0, Calib, Numeric)             \
  X(CalibInfo1, Calib, Numeric)             \
  X(CalibInfo2, Calib, Numeric)             \
  X(CalibInfo3, Calib, Numeric)             \
  X(CalibSpan, Calib, Numeric)              \
  X(CalibStart, Calib, Numeric)             \
  X(CalibSlope, Calib, Numeric)             \
  X(CalibWriteInfo, Calib, Check)           \
  X(CalibWriteTable, Calib, Check)          \
  X(CalibWrite, Calib, Button)              \
  X(CalibRead, Calib, Button)               \
  X(ConnectCommType, Connect, Ring)         \
  X(ConnectComPort, Connect, Numeric)       \
  X(ConnectDevice, Connect, Text)           \
  X(ConnectPortList, Connect, List)         \
  X(ConnectSearch, Connect, Button)         \
  X(ConnectFoundList, Connect, List)        \
  X(ConnectBaudRate, Connect, Ring)         \
  X(ConnectIpAddress, Connect, Combo)       \
  X(ConnectTcpPort, Connect, Text)          \
  X(ConnectStatus, Connect, Text)           \
  X(ConnectTryToConnect, Connect, Button)   \
  X(ConnectChangeBaudRate, Connect, Button) \
  X(ConnectAccept, Connect, Button)         \
  X(ConnectDiscard, Connect, Button)        \
  X(ConnectHelp, Connect, TextBox)

enum class Ctl : std::uint16_t {
#define KVOR_CTL_ENUM(name, panel, kind) name,
  KVOR_CONTROLS(KVOR_CTL_ENUM)
#undef KVOR_CTL_ENUM
};

struct ControlInfo {
  Ctl ctl;
  std::string_view name;
  Panel panel;
  Kind kind;
};

inline constexpr std::array kControls = {
#define KVOR_CTL_INFO(name, panel, kind) ControlInfo{Ctl::name, #name, Panel::panel, Kind::kind},
    KVOR_CONTROLS(KVOR_CTL_INFO)
#undef KVOR_CTL_INFO
};
inline constexpr int kControlCount = static_cast<int>(kControls.size());

constexpr const ControlInfo& InfoOf(Ctl ctl) {
  return kControls[static_cast<int>(ctl)];
}

enum class Graph : std::uint8_t { RollGraph, RollGraphMm, VideoGraph, TriggerGraph, LineGraph };
inline constexpr int kGraphCount = 5;

// The control that shows a graph (for visibility, bounds and its help).
constexpr Ctl CtlOf(Graph graph) {
  constexpr Ctl kGraphCtl[] = {Ctl::MainRollGraph, Ctl::MainRollGraphMm, Ctl::MainVideoGraph,
                               Ctl::MainTriggerGraph, Ctl::MainLineGraph};
  return kGraphCtl[static_cast<int>(graph)];
}

// What shows the sensor's live values: the measured-value and edge displays, the analog outputs,
// the output lamps and the graphs. They fade when the link is lost, until the next good frame.
inline constexpr Ctl kLiveValueControls[] = {
    Ctl::MainLeftEdge,     Ctl::MainRightEdge, Ctl::MainMeasuredValue, Ctl::MainMeasuredMm,
    Ctl::MainAnalog1,      Ctl::MainAnalog2,   Ctl::MainAnalog3,       Ctl::MainOut0,
    Ctl::MainOut1,         Ctl::MainRollGraph, Ctl::MainRollGraphMm,   Ctl::MainVideoGraph,
    Ctl::MainTriggerGraph, Ctl::MainLineGraph,
};

// The longest text a one-line field takes (0: no limit): the status texts are 72 characters, the
// connection dialog's TCP port text 32.
constexpr int TextLimitOf(Ctl ctl) {
  switch (ctl) {
    case Ctl::MainStatusLine:
    case Ctl::ConnectStatus:
      return 72;
    case Ctl::ConnectTcpPort:
      return 32;
    default:
      return 0;
  }
}

// The LineGraph's cursors: the teach value and the two ends of the evaluation window.
inline constexpr int kTeachCursor = 1;
inline constexpr int kEvalBeginCursor = 2;
inline constexpr int kEvalEndCursor = 3;

// The events the program tells apart.
enum class Event : std::uint8_t {
  Commit,
  ValueChanged,
  LeftClick,  // mouse button pressed, before the commit
  RightClick,
  RightDoubleClick,
  KeyPress,
  Close,
  Resize,
};

}  // namespace kvor::gui
