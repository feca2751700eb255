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
  Button,    // push button
  Toggle,    // toggle button (pressed / released)
  Radio,     // radio button
  Check,     // check box or binary switch
  Numeric,   // numeric entry or display
  Text,      // one-line text field or label
  TextBox,   // multi-line text box
  Ring,      // drop-down list
  Slider,
  Led,       // indicator light
  Picture,
  Combo,     // editable drop-down with history
  Decoration,
};

// X(name, panel, kind)
#define KVOR_CONTROLS(X)                          \
  X(MainRun, Main, Button)                        \
  X(MainStop, Main, Button)                       \
  X(MainVideo, Main, Button)                      \
  X(MainSend, Main, Button)                       \
  X(MainGet, Main, Button)                        \
  X(MainRam, Main, Radio)                         \
  X(MainEeprom, Main, Radio)                      \
  X(MainFile, Main, Radio)                        \
  X(MainTabPara1, Main, Toggle)                   \
  X(MainTabPara2, Main, Toggle)                   \
  X(MainTabRecorder, Main, Toggle)                \
  X(MainTabCalib, Main, Toggle)                   \
  X(MainEvalBegin, Main, Numeric)                 \
  X(MainEvalEnd, Main, Numeric)                   \
  X(MainComPort, Main, Numeric)                   \
  X(MainAnalogGroup, Main, Decoration)            \
  X(MainAnalogValue, Main, Numeric)               \
  X(MainAnalogMax, Main, Numeric)                 \
  X(MainAnalogMin, Main, Numeric)                 \
  X(MainReset, Main, Button)                      \
  X(MainMeasuredValue, Main, Numeric)             \
  X(MainUpperLimit, Main, Numeric)                \
  X(MainLowerLimit, Main, Numeric)                \
  X(MainOut0, Main, Led)                          \
  X(MainOut1, Main, Led)                          \
  X(MainStatusLine, Main, Text)                   \
  X(MainZoom, Main, Toggle)                       \
  X(MainConnect, Main, Toggle)                    \
  X(MainHelp1, Main, TextBox)                     \
  X(MainHelp2, Main, TextBox)                     \
  X(ConnectCommType, Connect, Ring)               \
  X(ConnectComPort, Connect, Numeric)             \
  X(ConnectBaudRate, Connect, Ring)               \
  X(ConnectIpAddress, Connect, Combo)             \
  X(ConnectTcpPort, Connect, Text)                \
  X(ConnectStatus, Connect, Text)                 \
  X(ConnectTryToConnect, Connect, Button)         \
  X(ConnectChangeBaudRate, Connect, Button)       \
  X(ConnectAccept, Connect, Button)               \
  X(ConnectDiscard, Connect, Button)              \
  X(ConnectHelp, Connect, TextBox)                \
  X(Para2Teach, Para2, Button)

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

constexpr const ControlInfo& InfoOf(Ctl ctl) { return kControls[static_cast<int>(ctl)]; }

enum class Graph : std::uint8_t { RollGraph, RollGraphMm, VideoGraph, TriggerGraph, LineGraph };
inline constexpr int kGraphCount = 5;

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
