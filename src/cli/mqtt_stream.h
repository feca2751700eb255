// run --mqtt: every frame's JSON object published to an MQTT broker (mqtt/publisher), and the
// password of its user kept off the command line, out of the environment and out of messages.
// Built only where the MQTT client library is (not in the Windows build).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"

namespace kvor::cli {

// The password KVOR_MZ_MQTT_PASSWORD gives, taken out of the environment: the variable is
// removed, and its text in the environment the process was started with is overwritten, so that
// neither a child nor a look at the process (ps e, /proc/PID/environ) finds it. Call it first
// thing in main, before anything reads the environment.
std::optional<std::string> TakePasswordFromEnvironment();

struct MqttStreamStart {
  std::unique_ptr<FrameSink> sink;  // none when the broker was not reached
  int code = kExitOk;               // else the exit code, its message on `err`
};

// Connects to the broker of `options.mqtt` and waits for it to accept: a bad address is a usage
// error (2), a password file that cannot be read a file error (6), a broker that cannot be
// reached or refuses the user a port error (3), each with its reason.
MqttStreamStart StartMqttStream(const Options& options, std::optional<std::string> envPassword,
                                std::ostream& err);

}  // namespace kvor::cli
