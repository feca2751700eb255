/*
 * Turns a broker address and its credentials into a running frame sink. StartMqttStream checks the
 * options, picks a password and hands the settings to an MqttSink, which owns the publisher; a
 * failure prints one line and returns an exit code with no sink. After that Take hands over
 * frames, Report prints the publisher's events, and Finish turns lost frames into an exit code.
 */
#include "cli/mqtt_stream.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "mqtt/broker_address.h"
#include "mqtt/publisher.h"
#include "settings/safe_file.h"

extern char** environ;  // NOLINT: the process's environment, as POSIX names it

namespace kvor::cli {

namespace {

constexpr std::string_view kPasswordVariable = "KVOR_MZ_MQTT_PASSWORD";
constexpr std::uintmax_t kPasswordFileLimit = 4096;
// At the end, how long the frames on their way may take to be acknowledged.
constexpr double kFinishSeconds = 5.0;

class MqttSink final : public FrameSink {
 public:
  MqttSink(mqtt::PublisherSettings settings, std::string name)
      : publisher_(std::move(settings)), name_(std::move(name)) {}
  std::string Start() { return publisher_.Start(); }

  void Take(std::string_view json) override { publisher_.Publish(json); }

  void Report(std::ostream& err) override {
    for (const std::string& event : publisher_.TakeEvents()) {
      err << "kvor-mz-cli: " << name_ << ": " << Printable(event) << '\n';
    }
  }

  int Finish(std::ostream& err) override {
    publisher_.Finish(kFinishSeconds);
    // Comes after the wait so that events noted during it are printed too; the counts are read
    // last for the same reason.
    Report(err);
    const mqtt::PublishCounts counts = publisher_.Counts();
    // One lost frame is enough for a failing exit code: 3 lost of 120 handed prints "3 of 120
    // frames were not published".
    if (counts.lost == 0) return kExitOk;
    err << "kvor-mz-cli: " << name_ << ": " << counts.lost << " of " << counts.handed
        << " frames were not published\n";
    return kExitUnpublished;
  }

 private:
  mqtt::Publisher publisher_;
  std::string name_;
};

// The first line of the password file, without its line end.
std::optional<std::string> PasswordOfFile(const std::string& file, std::string& why) {
  settings::FileRead read = settings::ReadFileSafely(file, kPasswordFileLimit);
  if (read.error) {
    why = read.NotFound() ? "no such file" : read.error.message();
    return std::nullopt;
  }
  // Without a newline, find gives npos and substr takes the whole text. A CR LF line end leaves a
  // carriage return, which the next step drops; spaces stay part of the password.
  std::string password = read.bytes.substr(0, read.bytes.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    why = "its first line holds no password";
    return std::nullopt;
  }
  return password;
}

}  // namespace

std::optional<std::string> TakePasswordFromEnvironment() {
  std::optional<std::string> password;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The size test comes first so that the index of '=' lies inside the text; the '=' test keeps
    // out longer names that merely start the same.
    if (text.size() <= kPasswordVariable.size() || !text.starts_with(kPasswordVariable) ||
        text[kPasswordVariable.size()] != '=') {
      continue;
    }
    // Copied before the blanking, since text views the very bytes that are overwritten. The loop
    // goes on after a match, so duplicate entries are blanked too and the last one wins.
    password = std::string(text.substr(kPasswordVariable.size() + 1));
    // The text stays where the system put it (that is what /proc/PID/environ shows): blanked.
    std::memset(*entry + kPasswordVariable.size() + 1, 0,
                text.size() - kPasswordVariable.size() - 1);
  }
  ::unsetenv(std::string(kPasswordVariable).c_str());
  return password;
}

MqttStreamStart StartMqttStream(const Options& options, std::optional<std::string> envPassword,
                                std::ostream& err) {
  MqttStreamStart start;
  const auto fail = [&](int code, const std::string& message) {
    err << "kvor-mz-cli: " << Printable(message) << '\n';
    start.code = code;
    return std::move(start);
  };
  const mqtt::ParsedAddress parsed = mqtt::ParseBrokerAddress(options.mqtt);
  if (!parsed.address) return fail(kExitUsage, "--mqtt: " + parsed.error);
  mqtt::PublisherSettings settings;
  settings.broker = *parsed.address;
  settings.caFile = options.mqttCa;
  settings.qos = options.mqttQos;
  settings.user = options.mqttUser;
  if (!options.mqttCa.empty() && !settings.broker.tls) {
    return fail(kExitUsage, "--mqtt-ca is for mqtts:// (TLS)");
  }
  // A password file takes precedence over the environment, and an unreadable one ends the start
  // rather than falling back. The environment's password is used only together with a user name.
  if (!options.mqttPasswordFile.empty()) {
    std::string why;
    const auto password = PasswordOfFile(options.mqttPasswordFile, why);
    if (!password) {
      return fail(kExitFile,
                  options.mqttPasswordFile + ": cannot be read as a password file: " + why);
    }
    settings.password = *password;
  } else if (!settings.user.empty() && envPassword) {
    settings.password = *envPassword;
  }
  // Taken before settings is moved into the sink.
  const std::string name = mqtt::AddressText(settings.broker);
  auto sink = std::make_unique<MqttSink>(std::move(settings), name);
  if (const std::string why = sink->Start(); !why.empty()) {
    return fail(kExitPort, name + ": " + why);
  }
  start.sink = std::move(sink);
  return start;
}

}  // namespace kvor::cli
