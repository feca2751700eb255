// The one exchange: its outcome for each way a request can end, and what it leaves behind.
#include "com232/exchange.h"

#include <gtest/gtest.h>

#include <functional>

#include "com232/port_setup.h"
#include "support/rig.h"

namespace kvor::com232 {
namespace {

using Outcome = app::Result::Kind;

TEST(Exchange, NamesHowTheExchangeEnded) {
  struct Case {
    const char* name;
    std::function<void(test::Rig&)> arrange;
    Outcome outcome;
    double atMost;  // seconds the exchange may take
  };
  const Case cases[] = {
      {"the sensor answers", [](test::Rig&) {}, Outcome::Answered, 0.1},
      {"the reply comes behind stray bytes",
       [](test::Rig& r) {
         r.sensor.AddFault({1, sim::FaultKind::Prefix, 0, 9});
       },
       Outcome::Answered, 0.1},
      {"the sensor is silent", [](test::Rig& r) { r.sensor.SetSilent(true); }, Outcome::TimedOut,
       1.6},
      {"the reply comes too late",
       [](test::Rig& r) {
         r.sensor.AddFault({1, sim::FaultKind::Delay, 1.6});
       },
       Outcome::TimedOut, 1.6},
      {"the adapter is pulled before the reply",
       [](test::Rig& r) {
         r.sensor.AddFault({1, sim::FaultKind::Vanish});
       },
       Outcome::LineGone, 0.1},
      {"the port is closed", [](test::Rig& r) { r.ports.Close(1); }, Outcome::LineGone, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Rig rig;
    ASSERT_EQ(OpenSerialPort(rig.app, 1, 1), 0);
    c.arrange(rig);
    const double start = rig.pump.Timer();
    const Exchanged x =
        Exchange(rig.app, {.code = wire::cmd::kResetMaxMin}, app::Awaited::GenericReply());
    EXPECT_EQ(x.result.kind, c.outcome);
    // The reply comes as a value: the one the wait accepted.
    if (x.answered()) {
      EXPECT_EQ(x.reply.code, wire::cmd::kResetMaxMin);
    }
    EXPECT_LE(rig.pump.Timer() - start, c.atMost + 1e-9);
    EXPECT_EQ(rig.app.Line.Pending.code, 0) << "nothing is left pending";
  }
}

}  // namespace
}  // namespace kvor::com232
