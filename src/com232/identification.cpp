#include "com232/identification.h"

#include "com232/link_check.h"

namespace kvor::com232 {

namespace {
constexpr double kStepPause = 0.05;
}

void ConnectSensor(app::App& app, int port) {
  SendDummyFrame(app, port);
  app.pump.Delay(kStepPause);
  EchoCheck(app, port);
  app::ShowLinkStatus(app);
}

}  // namespace kvor::com232
