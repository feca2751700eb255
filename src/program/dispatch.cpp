#include "program/dispatch.h"

#include <array>
#include <optional>

#include "app/activity.h"

#include "calib/calib_panel.h"
#include "com232/baud_change.h"
#include "com232/port_setup.h"
#include "gui/context_help.h"
#include "gui/navigation.h"
#include "live/display_controls.h"
#include "live/run_mode.h"
#include "live/video_mode.h"
#include "params/compare.h"
#include "params/panel_binding.h"
#include "params/parameter_controls.h"
#include "params/teach.h"
#include "params/transfer.h"
#include "program/connect_dialog.h"
#include "program/exports.h"
#include "program/lifecycle.h"
#include "program/port_search.h"
#include "recorder/recorder.h"

namespace kvor::program {

using app::App;

namespace {

using gui::Ctl;

struct Binding {
  Ctl ctl;
  Callback callback;
};

// Which callback each control calls. Controls that only show or deliver values, or only give
// help, have none: help is context_help's, before any callback.
constexpr std::array kBindings = {
    Binding{Ctl::MainRun, live::CC_BTNRun},
    Binding{Ctl::MainStop, live::CC_BTNStop},
    Binding{Ctl::MainVideo, live::CC_BTNVideo},
    Binding{Ctl::MainSend, params::CC_BTNSend},
    Binding{Ctl::MainGet, params::CC_BTNGet},
    Binding{Ctl::Para2Compare, params::CC_BTNCompare},
    Binding{Ctl::MainRam, params::CC_RBTRam},
    Binding{Ctl::MainEeprom, params::CC_RBTEeprom},
    Binding{Ctl::MainFile, params::CC_RBTFile},
    Binding{Ctl::MainTabPara1, gui::CC_TOGGBTN_Para1},
    Binding{Ctl::MainTabPara2, gui::CC_TOGGBTN_Para2},
    Binding{Ctl::MainTabRecorder, gui::CC_TOGGBTN_Recorder},
    Binding{Ctl::MainTabCalib, gui::CC_TOGGBTN_Calib},
    Binding{Ctl::MainEvalBegin, live::CC_NEDITEdgeLeft},
    Binding{Ctl::MainEvalEnd, live::CC_NEDITEdgeRight},
    Binding{Ctl::MainReset, live::CC_ButtonReset},
    Binding{Ctl::MainConnect, program::CC_TOGGBTNConnect},
    Binding{Ctl::MainExport, program::CC_BTNExport},
    Binding{Ctl::Para1UpperTolMm, params::CC_NEDITToleranceUP},
    Binding{Ctl::Para1LowerTolMm, params::CC_NEDITToleranceLO},
    Binding{Ctl::Para1HardwareMode, params::CC_DROPhardware},
    Binding{Ctl::Para1AnalogMode, params::CC_DROPanaMode},
    Binding{Ctl::Para2VideoThreshold, params::CC_SLIDEVideoThreshold},
    Binding{Ctl::Para2PowerMode, params::CC_DROPpowermode},
    Binding{Ctl::Para2TriggerThreshold, params::CC_NUMTriggThreshold},
    Binding{Ctl::Para2TeachMm, params::CC_NEDITTeach},
    Binding{Ctl::Para2Teach, params::CC_ButtonTeach},
    Binding{Ctl::CalibTitle, calib::CC_TEXTcalibrate},
    Binding{Ctl::CalibFileButton, calib::CC_PICBTNSelectCalibFile},
    Binding{Ctl::CalibWrite, calib::CC_BTNWriteCalibXF},
    Binding{Ctl::CalibRead, calib::CC_BTNReadCalibXF},
    Binding{Ctl::RecFileButton, recorder::CC_PICBTNrecfile},
    Binding{Ctl::RecStart, recorder::CC_CBTNStartRecord},
    Binding{Ctl::RecStop, recorder::CC_PICBTNStopRecord},
    Binding{Ctl::RecSamples, recorder::CC_NUMsample},
    Binding{Ctl::RecInterval, recorder::CC_NUMinctime},
    Binding{Ctl::RecRs232Mode, recorder::CC_DROPrs232mode},
    Binding{Ctl::ConnectCommType, program::CC_DROPCommType},
    Binding{Ctl::ConnectComPort, program::CC_NUMrs232comport},
    Binding{Ctl::ConnectPortList, program::CC_LISTComPorts},
    Binding{Ctl::ConnectSearch, program::CC_CBTNSearch},
    Binding{Ctl::ConnectFoundList, program::CC_LISTFoundSensors},
    Binding{Ctl::ConnectIpAddress, program::CC_EDITIpAdress},
    Binding{Ctl::ConnectBaudRate, com232::CC_DROPBaudRate},
    Binding{Ctl::ConnectTryToConnect, program::CC_CBTNTryToConnect},
    Binding{Ctl::ConnectChangeBaudRate, com232::CC_CBTNChangeBaudRate},
    Binding{Ctl::ConnectAccept, program::CC_CBTNAcceptComSetting},
    Binding{Ctl::ConnectDiscard, program::CC_CBTNDiscardComSetting},
};

// The clicks that start an operation the competing-operations table rules on.
struct Starts {
  Ctl ctl;
  app::Action action;
};
constexpr std::array kStarts = {
    Starts{Ctl::MainRun, app::Action::Run},
    Starts{Ctl::MainVideo, app::Action::Video},
    Starts{Ctl::MainSend, app::Action::Send},
    Starts{Ctl::MainGet, app::Action::Get},
    Starts{Ctl::Para2Teach, app::Action::Teach},
    Starts{Ctl::MainReset, app::Action::Reset},
    Starts{Ctl::RecStart, app::Action::RecStart},
    Starts{Ctl::CalibWrite, app::Action::XFlashWrite},
    Starts{Ctl::CalibRead, app::Action::XFlashRead},
    Starts{Ctl::CalibFileButton, app::Action::CalibFile},
    Starts{Ctl::ConnectTryToConnect, app::Action::Connect},
    Starts{Ctl::ConnectSearch, app::Action::Connect},
    Starts{Ctl::ConnectAccept, app::Action::Connect},
    Starts{Ctl::ConnectDiscard, app::Action::Connect},
    Starts{Ctl::ConnectChangeBaudRate, app::Action::ChangeBaud},
};

// No value means the control starts nothing that competes, and Dispatch then calls its callback
// without asking.
std::optional<app::Action> ActionOf(Ctl ctl) {
  for (const Starts& s : kStarts) {
    if (s.ctl == ctl) return s.action;
  }
  return std::nullopt;
}

// One slot per control, filled from the bindings once.
constexpr std::array<Callback, gui::kControlCount> MakeTable() {
  // The braces set every slot to nullptr, which is what CallbackOf returns for a control without a
  // binding and what Dispatch tests before calling.
  std::array<Callback, gui::kControlCount> table{};
  // The enum value is the slot number. If a control had two rows, the later one would win.
  for (const Binding& b : kBindings) table[static_cast<int>(b.ctl)] = b.callback;
  return table;
}
// Being constexpr, the table exists before any event can arrive, and a control value outside
// kControlCount in kBindings stops the build instead of writing past the array.
constexpr auto kTable = MakeTable();

}  // namespace

// The index is not checked, so ctl has to be one of the real controls, below kControlCount.
Callback CallbackOf(Ctl ctl) {
  return kTable[static_cast<int>(ctl)];
}

void Dispatch(App& app, Ctl ctl, gui::Event event) {
  if (gui::HandleHelpClick(app.ui, ctl, event)) return;
  if (Callback callback = CallbackOf(ctl)) {
    if (event == gui::Event::Commit) {
      if (const auto action = ActionOf(ctl)) {
        if (const auto running = app::Refusing(app, *action)) {
          app::ShowOnStatusLine(app, app::RefusalText(*running));
          return;
        }
      }
    }
    const bool wasLost = com232::PortLost(app);
    {
      const app::Nested nested(app);
      callback(app, event);
    }
    // A port that went away while the operation ran is what the operator has to act on, not the
    // time-out or read error the operation saw because of it; an operation that said so itself
    // (naming what it was doing, or what the loss leaves to do) keeps its words.
    if (!wasLost && com232::PortLost(app) &&
        !com232::IsPortLostText(app.ui.GetText(Ctl::MainStatusLine))) {
      com232::ShowPortLost(app);
    }
  }
  // An edit (a value typed, chosen or dragged, a teach, a file read) may make a parameter control
  // differ from what the sensor holds, or agree with it again.
  if (event == gui::Event::Commit || event == gui::Event::ValueChanged) {
    params::UpdateEditMarks(app);
  }
}

// Events of panels other than the main one are dropped here.
void DispatchPanel(App& app, gui::Panel panel, gui::Event event) {
  if (panel == gui::Panel::Main) CC_PANEL(app, event);
}

}  // namespace kvor::program
