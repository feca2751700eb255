/*
 * Checks the operating controls of the live display by setting a control's value and dispatching
 * the event that follows it. The effects are read from the controls, the graph cursors, the
 * parameter sets A and C, the status line and the codes received by the simulated sensor. The
 * fixture opens the serial port first, which the reset tests need to reach the sensor.
 */
#include "live/display_controls.h"

#include <gtest/gtest.h>

#include "com232/port_setup.h"
#include "params/transfer.h"
#include "program/dispatch.h"
#include "support/rig.h"

namespace kvor::live {
namespace {

using gui::Ctl;
using wire::Field;

class DisplayControls : public test::LinkFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(com232::OpenSerialPort(app, 1, 1), 0);
    app.Live.EvalPixelMin = 1;
    app.Live.EvalPixelMax = 1024;
  }
  // The value has to be in the control before the event goes out, as it is when a user has typed
  // it.
  void Commit(Ctl ctl, int value) {
    ui.SetInt(ctl, value);
    program::Dispatch(app, ctl, gui::Event::Commit);
  }
};

TEST_F(DisplayControls, EvaluationWindowEditsStayWithinTheModelsPixels) {
  struct Case {
    Ctl edit;
    int typed;
    int shown;
    int cursor;
    bool setsChanged;
  };
  // Begin may reach 1024 - 1 = 1023 and end may go down to 1 + 1 = 2. The limits come from the
  // model's pixels and not from the other edit: end typed as 0 becomes 2 although begin was left
  // at 300.
  const Case cases[] = {
      {Ctl::MainEvalBegin, 0, 1, 2, true},      {Ctl::MainEvalBegin, 5000, 1023, 2, true},
      {Ctl::MainEvalBegin, 300, 300, 2, false}, {Ctl::MainEvalEnd, 5000, 1024, 3, true},
      {Ctl::MainEvalEnd, 0, 2, 3, true},        {Ctl::MainEvalEnd, 900, 900, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const wire::Field field =
        c.edit == Ctl::MainEvalBegin ? wire::Field::EvalBegin : wire::Field::EvalEnd;
    // 77 is none of the shown values, so it reveals whether the commit wrote to the sets. Only a
    // corrected entry is written there; one within range leaves them alone.
    app.Params.A.Set(field, 77);
    app.Params.C.Set(field, 77);
    Commit(c.edit, c.typed);
    EXPECT_EQ(ui.GetInt(c.edit), c.shown);
    EXPECT_DOUBLE_EQ(ui.GraphOf(gui::Graph::LineGraph).cursors[c.cursor].x, c.shown);
    EXPECT_EQ(app.Params.A.Get(field), c.setsChanged ? c.shown : 77);
    EXPECT_EQ(app.Params.C.Get(field), c.setsChanged ? c.shown : 77);
  }
}

TEST_F(DisplayControls, ResetAsksTheSensorAndReportsTheOutcome) {
  program::Dispatch(app, Ctl::MainReset, gui::Event::Commit);
  const auto& history = ui.StatusHistory();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[history.size() - 2], "Reset Max/Min values...");
  EXPECT_EQ(history.back(), "Reset of analog-output Max/Min OK!");
  EXPECT_EQ(ReceivedCodes().back(), 11);
  EXPECT_EQ(app.Line.ReplyCode, 1)
      << "with nothing running the reply code stays as the reply left it";
}

TEST_F(DisplayControls, ResetDuringARunReArmsTheRunLoopEvenOnTimeout) {
  sensor.SetSilent(true);
  app.StopFlag = app::StopState::Running;
  program::Dispatch(app, Ctl::MainReset, gui::Event::Commit);
  EXPECT_EQ(ui.StatusLine(), "Timeout-RS-232...");
  EXPECT_EQ(app.Line.ReplyCode, 8);
}

TEST_F(DisplayControls, ExactlyOneTransferTargetIsOn) {
  struct Step {
    Ctl radio;
    int newValue;
    app::TransferTarget target;
  };
  using app::TransferTarget;
  // The steps build on each other. Switching File off falls back to Ram, and switching Ram off
  // while it is the target turns it on again, so there is no state without a target.
  const Step steps[] = {
      {Ctl::MainEeprom, 1, TransferTarget::Eeprom},
      {Ctl::MainFile, 1, TransferTarget::File},
      {Ctl::MainFile, 0, TransferTarget::Ram},
      {Ctl::MainRam, 0, TransferTarget::Ram},
  };
  for (const auto& s : steps) {
    ui.SetInt(s.radio, s.newValue);
    program::Dispatch(app, s.radio, gui::Event::ValueChanged);
    EXPECT_EQ(app.Target, s.target);
    EXPECT_EQ(ui.GetInt(Ctl::MainRam), s.target == TransferTarget::Ram);
    EXPECT_EQ(ui.GetInt(Ctl::MainEeprom), s.target == TransferTarget::Eeprom);
    EXPECT_EQ(ui.GetInt(Ctl::MainFile), s.target == TransferTarget::File);
  }
}

}  // namespace
}  // namespace kvor::live
