/*
 * Runs a libmosquitto client in two phases. Start connects and turns the network loop on the
 * caller's thread until the broker answers, then gives the loop to the library's own thread. From
 * then on Publish hands over messages, while the callbacks settle them by message id in State, the
 * lock-guarded record that both threads share. Finish gives outstanding messages a last chance,
 * stops the thread and closes the account. The calls belong in the order Start, Publish, Finish;
 * TakeEvents and Counts read State in between.
 */
#include "mqtt/publisher.h"

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

namespace kvor::mqtt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// The pauses between attempts to reach a broker that went away: 1 s, doubling up to 30 s.
constexpr unsigned kRetryFirstSeconds = 1;
constexpr unsigned kRetryLongestSeconds = 30;
// The longest wait in one turn of Start's loop, and so roughly how far its deadline can be
// overrun.
constexpr auto kStartPoll = std::chrono::milliseconds(100);
constexpr auto kFinishPoll = std::chrono::milliseconds(10);

void InitLibrary() {
  // A function-local static is initialised once even when several threads get here together, and
  // the library must be initialised before any other call to it.
  static const int once = mosquitto_lib_init();
  (void)once;
}

// The caller passes errno in as a value, because a later call could overwrite it before the text
// is made.
std::string ErrorText(int rc, int error) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(error);
  return mosquitto_strerror(rc);
}

}  // namespace

// Shared by the caller's thread and the network thread's callbacks.
struct Publisher::State {
  std::mutex lock;
  int qos = 0;
  std::string address;
  bool connected = false;
  bool away = false;      // lost after having been connected
  int connack = -1;       // the broker's answer to the first connect (0 accepted)
  std::string lastError;  // the library's last error message (TLS reasons come only so)
  std::unordered_set<int> outstanding;  // handed on, not yet written or acknowledged
  std::unordered_set<int> early;        // confirmed before Publish could note them
  PublishCounts counts;
  std::vector<std::string> events;

  static State& Of(void* obj) { return *static_cast<State*>(obj); }

  static void OnConnect(::mosquitto*, void* obj, int rc) {
    State& s = Of(obj);
    const std::lock_guard guard(s.lock);
    // Only the first answer is kept for Start, which reads -1 as still waiting; answers after a
    // reconnect leave it alone.
    if (s.connack < 0) s.connack = rc;
    if (rc != 0) {
      // A refusal of the first connect is returned by Start, so only refusals after a loss become
      // events.
      if (s.away)
        s.events.push_back("the broker refused the connection: " +
                           std::string(mosquitto_connack_string(rc)));
      return;
    }
    s.connected = true;
    if (s.away) {
      s.away = false;
      s.events.push_back("connected to the broker again");
    }
  }

  static void OnDisconnect(::mosquitto*, void* obj, int rc) {
    State& s = Of(obj);
    const std::lock_guard guard(s.lock);
    const bool wasConnected = s.connected;
    s.connected = false;
    if (rc == 0) return;  // our own disconnect
    // QoS 0 messages not yet written go with the connection; QoS 1 ones are sent again.
    if (s.qos == 0) {
      // With three messages outstanding, lost grows by three; clearing the set keeps Finish from
      // counting them again.
      s.counts.lost += static_cast<long>(s.outstanding.size());
      s.outstanding.clear();
    }
    // Only a connection that stood is reported, so one outage gives one event however many
    // attempts fail.
    if (wasConnected) {
      s.away = true;
      s.events.push_back("lost the broker (" + std::string(mosquitto_strerror(rc)) +
                         "); connecting again, with pauses of 1 s doubling up to 30 s");
    }
  }

  static void OnPublish(::mosquitto*, void* obj, int mid) {
    State& s = Of(obj);
    const std::lock_guard guard(s.lock);
    if (s.outstanding.erase(mid) != 0) {
      ++s.counts.published;
    } else {
      // The network thread can confirm a message before Publish has noted its id; the id waits
      // here for Publish to find.
      s.early.insert(mid);
    }
  }

  static void OnLog(::mosquitto*, void* obj, int level, const char* text) {
    if (level != MOSQ_LOG_ERR || text == nullptr) return;
    State& s = Of(obj);
    const std::lock_guard guard(s.lock);
    s.lastError = text;
  }
};

Publisher::Publisher(PublisherSettings settings)
    : settings_(std::move(settings)), state_(std::make_unique<State>()) {
  // Read from settings_, as the parameter has already been moved from.
  state_->qos = settings_.qos;
  state_->address = AddressText(settings_.broker);
}

// Without a Finish the thread still runs and has to stop before the client is destroyed. The
// client holds a pointer to State, which outlives it because members are destroyed after this
// body.
Publisher::~Publisher() {
  if (client_ == nullptr) return;
  if (started_) {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
  }
  mosquitto_destroy(client_);
}

std::string Publisher::Start() {
  InitLibrary();
  State& s = *state_;
  // A null id makes the library generate one, which it allows only with a clean session (true).
  // The State pointer comes back as obj in the callbacks.
  client_ = mosquitto_new(nullptr, true, &s);
  if (client_ == nullptr) return std::string("no MQTT client: ") + std::strerror(errno);
  mosquitto_connect_callback_set(client_, &State::OnConnect);
  mosquitto_disconnect_callback_set(client_, &State::OnDisconnect);
  mosquitto_publish_callback_set(client_, &State::OnPublish);
  mosquitto_log_callback_set(client_, &State::OnLog);
  if (!settings_.user.empty()) {
    const int rc = mosquitto_username_pw_set(
        client_, settings_.user.c_str(),
        settings_.password.empty() ? nullptr : settings_.password.c_str());
    if (rc != MOSQ_ERR_SUCCESS) return "the MQTT user is refused: " + ErrorText(rc, errno);
  }
  if (settings_.broker.tls) {
    int rc = MOSQ_ERR_SUCCESS;
    if (!settings_.caFile.empty()) {
      rc = mosquitto_tls_set(client_, settings_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
      if (rc != MOSQ_ERR_SUCCESS) {
        return settings_.caFile + ": cannot be read as a certificate authority (PEM)";
      }
    } else {
      rc = mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
      if (rc != MOSQ_ERR_SUCCESS) return "TLS cannot be set up: " + ErrorText(rc, errno);
    }
  }

  // Success means only that the connection was opened and the request sent; the broker's answer
  // arrives through OnConnect while the loop turns. The time spent here is not part of
  // connectSeconds.
  const int rc = mosquitto_connect(client_, settings_.broker.host.c_str(), settings_.broker.port,
                                   kKeepAliveSeconds);
  const int error = errno;
  // Takes the lock itself, so it must be called with the lock free.
  const auto reason = [&](int code, int err) {
    const std::lock_guard guard(s.lock);
    // The TLS library's own words say what was wrong with a certificate.
    if (code == MOSQ_ERR_TLS && !s.lastError.empty()) return s.lastError;
    return ErrorText(code, err);
  };
  if (rc != MOSQ_ERR_SUCCESS) return "cannot reach the broker: " + reason(rc, error);

  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(settings_.connectSeconds));
  while (true) {
    // OnConnect runs inside this call, on this thread, and takes the lock; holding it here would
    // deadlock.
    const int looped = mosquitto_loop(client_, static_cast<int>(kStartPoll.count()), 1);
    const int looperr = errno;
    {
      const std::lock_guard guard(s.lock);
      // The broker's answer is looked at before the loop's error, so a broker that refuses and
      // then hangs up is reported by its reason for refusing.
      if (s.connack == 0) break;
      if (s.connack > 0) {
        return "the broker refused the connection: " +
               std::string(mosquitto_connack_string(s.connack));
      }
    }
    if (looped != MOSQ_ERR_SUCCESS) {
      return "the broker closed the connection before accepting it: " + reason(looped, looperr);
    }
    if (Clock::now() > deadline) return "the broker did not answer the connection request";
  }

  // Reconnecting is the work of the library's thread, so the pauses are set before it starts.
  mosquitto_reconnect_delay_set(client_, kRetryFirstSeconds, kRetryLongestSeconds, true);
  const int threaded = mosquitto_loop_start(client_);
  if (threaded != MOSQ_ERR_SUCCESS) {
    return "the MQTT network thread cannot start: " + ErrorText(threaded, errno);
  }
  started_ = true;
  return {};
}

// Each call adds one to handed, and the message then ends as published, lost or outstanding. Once
// the call has returned, handed equals the sum of those three.
bool Publisher::Publish(std::string_view payload) {
  State& s = *state_;
  {
    const std::lock_guard guard(s.lock);
    ++s.counts.handed;
    // At QoS 1 a message is still taken while the broker is away, until the queue is full: with a
    // limit of 10000 and 10000 outstanding, the next one is refused.
    const bool refuse = !started_ || finished_ || (s.qos == 0 && !s.connected) ||
                        (s.qos == 1 && s.outstanding.size() >= settings_.queueLimit);
    if (refuse) {
      ++s.counts.lost;
      return false;
    }
  }
  // The lock is released before this call because the library may run callbacks that take it, and
  // the mutex is not recursive.
  int mid = 0;
  const int rc = mosquitto_publish(client_, &mid, settings_.broker.topic.c_str(),
                                   static_cast<int>(payload.size()), payload.data(), s.qos, false);
  const std::lock_guard guard(s.lock);
  // At QoS 1 the library keeps a message it could not send now, to send it once connected
  // again, and says so with "no connection".
  const bool kept = rc == MOSQ_ERR_SUCCESS || (s.qos == 1 && rc == MOSQ_ERR_NO_CONN);
  if (!kept) {
    ++s.counts.lost;
    return false;
  }
  // An id already in early was confirmed in the gap since mosquitto_publish, so it counts as
  // published at once; put into outstanding, it would wait for a confirmation that has already
  // come.
  if (s.early.erase(mid) != 0) {
    ++s.counts.published;
  } else {
    s.outstanding.insert(mid);
  }
  return true;
}

void Publisher::Finish(double seconds) {
  // A second call must not disconnect or count again.
  if (finished_) return;
  State& s = *state_;
  if (started_) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
      {
        const std::lock_guard guard(s.lock);
        if (s.outstanding.empty()) break;
      }
      // Sleeps without the lock, so that OnPublish can empty the set meanwhile.
      std::this_thread::sleep_for(kFinishPoll);
    }
    // The network thread ends by itself once disconnected (a pause between attempts is cut
    // short); cancelling it could leave it holding the counts' lock.
    mosquitto_disconnect(client_);
    // Waits for the thread to end, so no callback changes the set while the remainder is counted
    // below.
    mosquitto_loop_stop(client_, false);
    started_ = false;
  }
  const std::lock_guard guard(s.lock);
  finished_ = true;
  s.counts.lost += static_cast<long>(s.outstanding.size());
  s.outstanding.clear();
}

std::vector<std::string> Publisher::TakeEvents() {
  const std::lock_guard guard(state_->lock);
  // Leaves an empty list behind, so each event is handed out once.
  return std::exchange(state_->events, {});
}

PublishCounts Publisher::Counts() const {
  // The copy is made under the lock so that the three numbers belong to the same moment.
  const std::lock_guard guard(state_->lock);
  return state_->counts;
}

}  // namespace kvor::mqtt
