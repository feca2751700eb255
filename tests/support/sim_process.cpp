/*
 * Spawns a program with its output redirected to a log file, then follows it by polling its
 * process state and rereading that log. One process id carries the whole lifetime: it is set when
 * the spawn succeeds and goes back to -1 once the child has been reaped, which makes later waits
 * and stops return at once. The two simulator classes build their command line first, let the base
 * class start the child, and then poll the log for the text that shows it is up. Destruction goes
 * through the same stop path as an explicit stop.
 */
#include "support/sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace kvor::test {

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so sin_port is 0 and bind picks a free port; getsockname then reads back
  // which. If a step fails, the result is 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  if (s >= 0) close(s);
  return port;
}

std::filesystem::path BinDir() {
  if (const char* dir = std::getenv("KVOR_BIN_DIR")) return dir;
  return KVOR_BUILD_DIR;
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts, and `seconds` of 0 still tests it once.
  return condition();
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::filesystem::path& logFile,
                           const std::vector<std::string>& extraEnv)
    : log_(logFile) {
  std::vector<std::string> argStore = {program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // These pointers refer into argStore, which must stay unchanged until the spawn; the null entry
  // marks the end for the child.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A variable of extraEnv stands in for the inherited one of its name (the first of a name is
  // the one a program reads).
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    // The '=' must follow the name directly: for an inherited HOME=/root, "HOME=/tmp" matches at
    // index 4, while "HOMEDIR=/tmp" does not.
    const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
      return x.size() > name.size() && x.compare(0, name.size(), name) == 0 &&
             x[name.size()] == '=';
    });
    if (!replaced) envStore.emplace_back(entry);
  }
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Must come after the open: stderr becomes a duplicate of the new stdout and shares its file
  // offset, so neither stream overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  Stop();
}

std::string ChildProcess::Output() const {
  std::ifstream in(log_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child ended by a signal also gives -1; Running() tells that from a time-out, after which the
// id is kept.
int ChildProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

int ChildProcess::Stop(double seconds) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const pid_t pid = pid_;
  const int status = Wait(seconds);
  // Still set only if Wait timed out. SIGKILL cannot be caught, so the blocking waitpid then
  // collects the child and leaves no zombie.
  if (pid_ > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid_ = -1;
  }
  return status;
}

SimProcess::SimProcess(const std::filesystem::path& dir, int com,
                       std::vector<std::string> extraArgs)
    : ChildProcess(
          BinDir() / "kvor-mz-sim",
          [&] {
            std::vector<std::string> args = {"--dir", dir.string(), "--com", std::to_string(com)};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            return args;
          }(),
          dir / ("sim_COM" + std::to_string(com) + ".log")) {
  const auto link = dir / "ports" / ("COM" + std::to_string(com));
  // At most 200 rounds of 10 ms, about two seconds plus the checks; a failed spawn skips the loop
  // and leaves ready_ false.
  for (int i = 0; i < 200 && Running(); ++i) {
    std::error_code ec;
    if (std::filesystem::exists(link, ec) && Output().find("kvor-mz-sim:") != std::string::npos) {
      ready_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TcpSimProcess::TcpSimProcess(const std::filesystem::path& dir, std::vector<std::string> extraArgs,
                             const std::string& logName)
    : ChildProcess(
          BinDir() / "kvor-mz-sim",
          [&] {
            std::vector<std::string> args = {"--tcp", "127.0.0.1:0"};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            return args;
          }(),
          dir / logName) {
  static constexpr std::string_view kListening = "kvor-mz-sim: TCP 127.0.0.1:";
  for (int i = 0; i < 200 && Running(); ++i) {
    const std::string out = Output();
    if (const auto at = out.find(kListening); at != std::string::npos) {
      port_ = std::atoi(out.c_str() + at + kListening.size());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kvor::test
