// Runs kvor-mz-sim (or another built program) as a child process for tests and benchmarks that
// need a real pseudo-terminal. POSIX only.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kvor::test {

// A loopback TCP port nobody listens on: bound once to let the system choose it, then let go.
int FreeLoopbackPort();

// The build directory: KVOR_BIN_DIR when set, else the one these tests were built in.
std::filesystem::path BinDir();

// Looks at `condition` every 20 ms of real time until it holds or `seconds` have passed: what a
// test of another process waits by. Its value at the end.
bool WaitFor(const std::function<bool()>& condition, double seconds);

class ChildProcess {
 public:
  // Starts `program` with `args`; its output (stdout and stderr) goes to `logFile`. `extraEnv`
  // ("NAME=value") is added to the environment, each in place of an inherited one of its name.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& logFile, const std::vector<std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  std::string Output() const;
  // Sends SIGTERM and waits (at most `seconds`, then SIGKILL). Returns the exit status or -1.
  int Stop(double seconds = 5.0);
  // Waits for the process to end by itself; -1 when it is still running after `seconds`.
  int Wait(double seconds);

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_;
};

// Starts kvor-mz-sim on COM`com`, linked from `dir`/ports/COM`com`, and waits for the link.
class SimProcess : public ChildProcess {
 public:
  SimProcess(const std::filesystem::path& dir, int com, std::vector<std::string> extraArgs = {});
  bool Ready() const { return ready_; }

 private:
  bool ready_ = false;
};

// Starts kvor-mz-sim as a serial device server on a free loopback TCP port and waits until it
// listens. Its output goes to `dir`/`logName`, so several can share a folder.
class TcpSimProcess : public ChildProcess {
 public:
  TcpSimProcess(const std::filesystem::path& dir, std::vector<std::string> extraArgs = {},
                const std::string& logName = "sim_tcp.log");
  bool Ready() const { return port_ > 0; }
  int Port() const { return port_; }

 private:
  int port_ = 0;
};

}  // namespace kvor::test
