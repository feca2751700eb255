#include "com232/qt/low_latency.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace kvor::com232 {
namespace {

// A driver's flags in memory: what it holds, whether it has them at all, whether it takes writes.
class FakeFlags : public SerialFlags {
 public:
  bool Get(int, int& flags) override {
    if (!held) return false;
    flags = *held;
    return true;
  }
  bool Set(int, int flags) override {
    writes.push_back(flags);
    if (!held || refuses) return false;
    held = flags;
    return true;
  }
  std::optional<int> held;
  bool refuses = false;
  std::vector<int> writes;
};

constexpr int kOther = 0x40;  // some flag of the device that is none of ours

TEST(LowLatency, AskedOnOpenAndGivenBackOnClose) {
  struct Case {
    const char* name;
    std::optional<int> before;  // nothing: the device has no flags
    bool refuses;
    std::optional<int> whileOpen;
    std::optional<int> afterClose;
  };
  const Case cases[] = {
      {"off: turned on, then off again", kOther, false, kOther | kLowLatencyFlag, kOther},
      {"on already: left on", kOther | kLowLatencyFlag, false, kOther | kLowLatencyFlag,
       kOther | kLowLatencyFlag},
      {"refused: left off", kOther, true, kOther, kOther},
      {"no flags (a pseudo-terminal)", std::nullopt, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFlags flags;
    flags.held = c.before;
    flags.refuses = c.refuses;
    const LatencyRequest request = AskLowLatency(3, flags);
    EXPECT_EQ(flags.held, c.whileOpen);
    flags.refuses = false;
    RestoreLatency(3, request, flags);
    EXPECT_EQ(flags.held, c.afterClose);
  }
}

TEST(LowLatency, CloseKeepsFlagsChangedMeanwhile) {
  FakeFlags flags;
  flags.held = 0;
  const LatencyRequest request = AskLowLatency(3, flags);
  *flags.held |= kOther;  // someone else set a flag while the port was open
  RestoreLatency(3, request, flags);
  EXPECT_EQ(flags.held, kOther);
}

TEST(LowLatency, PseudoTerminalIsLeftAloneSilently) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const LatencyRequest request = AskLowLatency(terminal, SystemSerialFlags());
  EXPECT_FALSE(request.changed);
  RestoreLatency(terminal, request, SystemSerialFlags());
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace kvor::com232
