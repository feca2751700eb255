#include "com232/baud_change.h"

#include "app/activity.h"
#include "app/wait.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "com232/receive.h"
#include "com232/request.h"
#include "wire/frame.h"

namespace kvor::com232 {

using gui::Ctl;

namespace {

// The sensor switches once it has taken the request, whether or not its acknowledgement reaches
// the PC. When none came, an echo at the new rate tells whether it did switch: if so the line is
// at the new rate (as after an acknowledgement); if not, the port is back at the old rate.
bool AnswersAtTheNewRate(app::App& app, int port, int oldComPort, int oldBaudIndex) {
  if (port != oldComPort || PortLost(app) || app.Link.BaudIndex == oldBaudIndex) return false;
  app.ports.Close(port);
  if (OpenAndConfigure(app, port, app.Link.BaudIndex) >= 0 && EchoCheck(app, port) == 1) {
    return true;
  }
  app.ports.Close(port);
  OpenAndConfigure(app, port, oldBaudIndex);
  return false;
}

}  // namespace

void CC_CBTNChangeBaudRate(app::App& app, gui::Event event) {
  if (event == gui::Event::LeftClick) {
    app.StopFlag = app::StopState::Stopped;
    return;
  }
  if (event != gui::Event::Commit) return;
  ChangeBaudRate(app, {.port = app.ui.GetInt(Ctl::ConnectComPort),
                       .baudIndex = app.ui.GetInt(Ctl::ConnectBaudRate)});
}

app::Result ChangeBaudRate(app::App& app, const BaudPlan& plan) {
  // Through a device server the command would reach the sensor, but the server's serial side
  // would stay at the old rate and the sensor would be out of reach: its speed is set on the
  // server itself. The dialog hides the button for TCP/IP; this holds when the dialog has been
  // switched back to RS-232 while the open link is still the server's.
  if (app.Link.NetworkPorts.contains(plan.port)) {
    app::SetStatusText(app, "Baudrate-change refused: set the speed on the device server!");
    app::ShowLinkStatus(app);
    return app::Result::Refused(app.StatusText);
  }
  const app::Running changing(app, app::Activity::BaudChange);

  const int oldBaudIndex = app.Link.BaudIndex;
  const int oldComPort = app.Link.ComPort;
  app.Link.BaudIndex = plan.baudIndex;
  app.Link.ComPort = plan.port;
  const int port = app.Link.ComPort;
  app::Result result;

  app.ui.SetText(Ctl::ConnectStatus, "Try to change baudrate...");
  const app::Result outcome =
      ExchangeOn(app, port,
                 {.code = wire::cmd::kChangeBaud,
                  .argument = static_cast<std::uint16_t>(app.Link.BaudIndex),
                  .payload = Payload::Zero},
                 app::Awaited::GenericReply(), "Try to change baudrate...")
          .result;
  const bool acknowledged =
      outcome.ok() || (outcome.kind == app::Result::Kind::TimedOut &&
                       AnswersAtTheNewRate(app, port, oldComPort, oldBaudIndex));
  if (!acknowledged) {
    app::SetStatusText(app, "Timeout: changing RS-232-baudrate...");
    result = outcome;
    result.reason = app.StatusText;
    // The open port stays as it was, so the program must keep naming it.
    app.Link.BaudIndex = oldBaudIndex;
    app.Link.ComPort = oldComPort;
  } else {
    app::SetStatusText(app, "Baudrate-change OK!");
    // The sensor on this port now talks at the new rate, and discarding the dialog cannot take
    // that back: when this is the port discard goes back to, the new rate is the one to go back
    // to. A change on another port (tried in the dialog) leaves the saved port's rate alone.
    if (port == app.Link.SavedComPort) app.Link.SavedBaudIndex = app.Link.BaudIndex;
    FlushInput(app, port);
    app.ports.FlushOut(port);
    app.ports.Close(port);
    const int opened = OpenAndConfigure(app, port, app.Link.BaudIndex);
    if (opened >= 0) {
      app.ui.SetDimmed(Ctl::ConnectTryToConnect, false);
    } else {
      app::SetStatusText(app, OpenErrorText(opened));
      result = app::Result::LineGone(opened, app.StatusText);
    }
  }
  app::ShowLinkStatus(app);
  return result;
}

void CC_DROPBaudRate(app::App&, gui::Event) {}

}  // namespace kvor::com232
