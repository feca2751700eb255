// The fault matrix: the real window, the QSerialPort adapter and the Qt event pump against
// kvor-mz-sim on a pseudo-terminal, with the simulator's faults from its command line. For every
// fault the operator must see a plain message, the operation must end with the buttons back and the
// window answering, and nothing already held (panels, files) may be lost; afterwards the line works
// again (a pulled adapter once it is plugged in again).
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/qt/qt_event_pump.h"
#include "com232/qt/qt_serial_ports.h"
#include "gui/qt/main_window.h"
#include "gui/qt/qt_ui.h"
#include "program/dispatch.h"
#include "program/lifecycle.h"
#include "qt/qt_app.h"
#include "qt/widget_input.h"
#include "qt/window_rig.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "wire/parameter_set.h"

namespace kvor {
namespace {

using gui::Ctl;

// Replies of the connect sequence: echo, firmware text, hardware information, both parameter
// records. The dummy frame before them has no reply.
constexpr int kConnectReplies = 5;

enum class Op { Connect, Get, Send, Run, Video, Record, XFlash, BaudChange };

struct Case {
  const char* name;
  Op op;
  std::vector<std::string> faults;  // --fault arguments, reply numbers as in the table below
  std::string status;               // the status line afterwards
  bool portLost = false;            // the adapter was pulled: plugged in again before the check
  bool powerCycle = false;          // the sensor is dark for two seconds
};

std::string After(int replies, const std::string& fault) {
  const auto colon = fault.find(':');
  const auto rest = fault.find(':', colon + 1);
  const int n = std::stoi(fault.substr(colon + 1, rest - colon - 1)) + replies;
  return fault.substr(0, colon + 1) + std::to_string(n) +
         (rest == std::string::npos ? "" : fault.substr(rest));
}

using test::ReadAll;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

class FaultMatrix : public ::testing::TestWithParam<Case>, protected test::WindowRig {
 protected:
  FaultMatrix() : WindowRig("fault_matrix") { window.show(); }
  ~FaultMatrix() override { window.close(); }

  void StartSim(const std::vector<std::string>& faults) {
    std::vector<std::string> args{"--log"};
    for (const auto& f : faults) args.insert(args.end(), {"--fault", f});
    sim = std::make_unique<test::SimProcess>(dir, 1, args);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
  }

  // Clicks `button`; a loop it starts is stopped after `stopAfterMs` unless it ends by itself.
  void Click(Ctl button, int stopAfterMs = 0) {
    QTimer stopper;
    stoppedByHand_ = false;
    if (stopAfterMs > 0) {
      stopper.setSingleShot(true);
      QObject::connect(&stopper, &QTimer::timeout, [this] {
        stoppedByHand_ = true;
        test::LeftClick(ui.WidgetOf(Ctl::MainStop));
      });
      stopper.start(stopAfterMs);
    }
    test::ClickAndSettle(ui.WidgetOf(button));
  }

  bool stoppedByHand_ = false;

  void Operate(Op op) {
    switch (op) {
      case Op::Connect:
        break;
      case Op::Get:
        Click(Ctl::MainGet);
        break;
      case Op::Send:
        Click(Ctl::MainSend);
        break;
      case Op::Run:
        Click(Ctl::MainRun, 4000);
        break;
      case Op::Video:
        Click(Ctl::MainVideo, 4000);
        break;
      case Op::Record:
        test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabRecorder));
        test::TypeInto(ui.WidgetOf(Ctl::RecInterval), "0.2");
        test::TypeInto(ui.WidgetOf(Ctl::RecSamples), "10");
        Click(Ctl::RecStart);
        break;
      case Op::XFlash:
        LoadCalibration();
        Click(Ctl::CalibWrite);
        break;
      case Op::BaudChange:
        test::ClickAndSettle(ui.WidgetOf(Ctl::MainConnect));
        ui.SetInt(Ctl::ConnectBaudRate, 4);
        Click(Ctl::ConnectChangeBaudRate);
        break;
    }
  }

  void LoadCalibration() {
    test::ClickAndSettle(ui.WidgetOf(Ctl::MainTabCalib));
    test::RightDoubleClick(ui.WidgetOf(Ctl::CalibTitle));
    // The bare list of the simulator's sub-version 317 (values stored + 32767).
    std::string table;
    for (int i = 0; i < 2048; ++i) table += std::to_string(i * 31 - 32767) + "\r\n";
    std::ofstream(dir / "XF-LINEAR.DAT", std::ios::binary) << table;
    test::WhenShown<QFileDialog>([](QFileDialog* d) {
      QMetaObject::invokeMethod(d, "accept");  // the default name, XF-LINEAR.DAT
    });
    test::ClickAndSettle(ui.WidgetOf(Ctl::CalibFileButton));
    for (Ctl box : {Ctl::CalibWriteInfo, Ctl::CalibWriteTable}) {
      static_cast<QCheckBox*>(ui.WidgetOf(box))->click();
    }
  }

  std::unique_ptr<test::SimProcess> sim;
};

// After a fault: the operation is over, its buttons are back and the window answers.
void ExpectTheWindowIsBack(gui::QtUi& ui, const app::App& app) {
  EXPECT_NE(app.StopFlag, app::StopState::Running) << "no loop is left running";
  for (Ctl button : {Ctl::MainRun, Ctl::MainVideo, Ctl::MainGet, Ctl::MainSend, Ctl::RecStart}) {
    EXPECT_TRUE(ui.WidgetOf(button)->isEnabled()) << static_cast<int>(button);
  }
  bool answered = false;
  QTimer::singleShot(0, [&answered] { answered = true; });
  for (int i = 0; i < 5 && !answered; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(answered) << "the window's event loop turns";
}

TEST_P(FaultMatrix, TheOperatorSeesAPlainMessageAndNothingIsLost) {
  const Case& c = GetParam();
  std::vector<std::string> faults;
  for (const auto& f : c.faults) {
    faults.push_back(c.op == Op::Connect ? f : After(kConnectReplies, f));
  }
  StartSim(faults);
  program::Startup(app);
  if (c.op != Op::Connect) {
    ASSERT_EQ(ui.GetText(Ctl::MainStatusLine).rfind("K-VOR-MZ", 0), 0u)
        << "connected before the fault: " << ui.GetText(Ctl::MainStatusLine);
  }
  const wire::ParameterState before = app.Params;

  Operate(c.op);
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), c.status);
  EXPECT_FALSE(stoppedByHand_) << "the loop ended by itself";
  ExpectTheWindowIsBack(ui, app);

  // What the program held stays: a failed read changes no parameter, a recording keeps the rows
  // it took, each whole.
  if (c.op != Op::Connect) {
    EXPECT_EQ(app.Params.A, before.A);
    EXPECT_EQ(app.Params.B, before.B);
    EXPECT_EQ(app.Params.C, before.C);
  }
  if (c.op == Op::Record) {
    const std::string file = ReadAll(dir / "RECORD.DAT");
    const auto titles = file.find("M-VALUE\t");
    ASSERT_NE(titles, std::string::npos) << file;
    const std::string rows = file.substr(file.find("\r\n", titles) + 2);
    EXPECT_GE(Count(rows, "\r\n"), 2) << file;
    EXPECT_EQ(Count(rows, "\r\n"), Count(rows, "\t") / 4) << "whole rows only: " << file;
    EXPECT_TRUE(rows.ends_with("\r\n")) << file;
  }

  // And the line works again: a pulled adapter once it is back (Run reconnects), a power-cycled
  // sensor once it is on again, a fault in a reply at once.
  if (c.portLost) {
    EXPECT_GE(sim->Wait(5.0), 0) << "the simulated adapter is gone";
    StartSim({});
    Click(Ctl::MainRun, 1500);
    const std::string log = sim->Output();
    EXPECT_NE(log.find("00 55 00 05 00 00"), std::string::npos) << "identified anew: " << log;
    EXPECT_NE(log.find("00 55 00 08 00 00"), std::string::npos) << "measuring again: " << log;
    EXPECT_EQ(ui.GetText(Ctl::MainStatusLine).find("Port lost"), std::string::npos);
    return;
  }
  if (c.powerCycle) std::this_thread::sleep_for(std::chrono::seconds(2));
  Click(Ctl::MainGet);
  EXPECT_EQ(ui.GetText(Ctl::MainStatusLine), "Parameter-frame received! - Line Ok!");
  if (c.op == Op::BaudChange) {
    EXPECT_EQ(app.Params.A.para0, before.A.para0) << "para1 holds the new rate";
  } else if (c.op != Op::Connect) {
    EXPECT_EQ(app.Params.A, before.A) << "the sensor's own values, read again";
  }
}

constexpr const char* kLost = "Port lost: COM1 - waiting for it to come back ...";
constexpr const char* kGotBoth = "Parameter-frame received! - Line Ok!";
constexpr const char* kGetTimeout = "Timeout-RS-232...";
constexpr const char* kRunTimeout = "Timeout RS232-Line!";

// Reply numbers count from the first reply of the operation (of the start for Connect).
const Case kCases[] = {
    // The adapter pulled while each kind of exchange is under way.
    {"PulledWhileConnecting",
     Op::Connect,
     {"vanish:2"},
     "Port lost (firmware info): COM1 - waiting for it to come back ...",
     true},
    {"PulledDuringGet", Op::Get, {"vanish:1"}, kLost, true},
    {"PulledDuringSend", Op::Send, {"vanish:1"}, kLost, true},
    {"PulledInRunMode", Op::Run, {"vanish:30"}, kLost, true},
    {"PulledInVideoMode", Op::Video, {"vanish:4"}, kLost, true},
    {"PulledWhileRecording", Op::Record, {"vanish:4"}, kLost, true},
    {"PulledDuringXFlashWrite",
     Op::XFlash,
     {"vanish:10"},
     "Port lost - X-FLASH table incomplete: connect, write it again!",
     true},
    {"PulledDuringBaudRateChange", Op::BaudChange, {"vanish:1"}, kLost, true},
    // The sensor switched off for two seconds in run mode.
    {"PowerCycledInRunMode", Op::Run, {"powercycle:30:2"}, kRunTimeout, false, true},
    // Para0's reply to a Get spoilt on the line.
    {"ReplyDropped", Op::Get, {"drop:1"}, kGetTimeout},
    {"ReplyLateByOnePointFourSeconds", Op::Get, {"delay:1:1.4"}, kGotBoth},
    {"ReplyLateByOnePointSixSeconds", Op::Get, {"delay:1:1.6"}, kGetTimeout},
    {"ReplyTruncated", Op::Get, {"truncate:1:20"}, kGetTimeout},
    {"ReplyExtended", Op::Get, {"extend:1:10"}, kGotBoth},
    {"ReplyAfterStrayBytes", Op::Get, {"prefix:1:3"}, kGotBoth},
    {"ReplyGarbled", Op::Get, {"garble:1"}, kGetTimeout},
    {"ReplyOfAWrongCode",
     Op::Get,
     {"wrongcode:1:3"},
     "Parameter-frame not valid - parameters unchanged!"},
    {"SecondAcknowledgementGarbled", Op::Send, {"garble:2"}, kGetTimeout},
    {"FirmwareTextDroppedWhileConnecting", Op::Connect, {"drop:2"}, "Error reading firmware-info!"},
    {"MeasurementDroppedInRunMode", Op::Run, {"drop:20"}, kRunTimeout},
    {"MeasurementGarbledInRunMode", Op::Run, {"garble:20"}, kRunTimeout},
    {"MeasurementTruncatedInRunMode", Op::Run, {"truncate:20:10"}, kRunTimeout},
    {"RecorderSampleDropped", Op::Record, {"drop:4"}, "Data-Recorder error - rs232 timeout!"},
    {"XFlashAcknowledgementDropped",
     Op::XFlash,
     {"drop:10"},
     "X-FLASH table incomplete - please write it again!"},
    // The sensor switched but its acknowledgement was lost: an echo at the new rate finds it.
    {"BaudRateAcknowledgementDropped", Op::BaudChange, {"drop:1"}, "Baudrate-change OK!"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvor
