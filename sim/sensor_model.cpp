// The sensor's line and timing: bytes in at the sensor's rate, frames out one after the other,
// faults applied to numbered replies, and the frames it sends on its own in external-trigger mode.
#include "sim/sensor_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sim/command_codes.h"
#include "sim/reply_frames.h"
#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr int kDefaultBaudIndex = 1;
constexpr int kLastBaudIndex = 4;
constexpr double kMinTriggerPeriod = 0.001;
// The demo object swings a little beyond the tolerance band, so the outputs switch.
constexpr double kSwingOverTolerance = 1.5;
constexpr double kMotionPeriod = 8.0;
// The demo object's edge trembles by up to a pixel either way.
constexpr double kMotionNoise = 1.0;
// A power cycle without a length keeps the sensor dark this long.
constexpr double kPowerCycleSeconds = 2.0;

int NormalBaudIndex(int index) {
  return index >= 0 && index <= kLastBaudIndex ? index : kDefaultBaudIndex;
}

ReplyEffect EffectOf(const Fault& fault) {
  ReplyEffect effect;
  switch (fault.kind) {
    case FaultKind::Drop:
      effect.drop = true;
      break;
    case FaultKind::Delay:
      effect.delay = std::max(0.0, fault.seconds);
      break;
    case FaultKind::Truncate:
      effect.keep = std::max(0, fault.bytes);
      break;
    case FaultKind::Extend:
      effect.extra = std::clamp(fault.bytes, 0, FaultBook::kMaxExtra);
      break;
    case FaultKind::Prefix:
      effect.prefix = std::clamp(fault.bytes, 0, FaultBook::kMaxExtra);
      break;
    case FaultKind::Garble:
      effect.garble = true;
      break;
    case FaultKind::WrongCode:
      effect.wrongCode = true;
      effect.code = fault.code;
      break;
    case FaultKind::AnswerAs:
      effect.answerAs = fault.code;
      break;
    case FaultKind::WrongWord:
      effect.word = std::clamp(fault.word, 0, 14);
      effect.value = fault.value;
      break;
    case FaultKind::GoSilent:
      effect.goSilent = true;
      break;
    case FaultKind::Vanish:
      effect.vanish = true;
      break;
    case FaultKind::PowerCycle:
      effect.powerOff = fault.seconds > 0 ? fault.seconds : kPowerCycleSeconds;
      break;
  }
  return effect;
}
}  // namespace

SensorModel::SensorModel(Identity identity) : identity_(std::move(identity)) {
  identity_.baudIndex = NormalBaudIndex(identity_.baudIndex);
  identity_.answerTime = std::max(0.0, identity_.answerTime);
  baudIndex_ = pendingBaudIndex_ = identity_.baudIndex;
  layout_ = LayoutOf(identity_.modelCode, identity_.subVersion);
  setup_ = {layout_, identity_.pixelCount, identity_.videoResolution};
  flash_ = DefaultFlash(identity_.pixelCount, identity_.calibDataSize);
  eeprom_ = DefaultRecords(layout_, identity_.pixelCount, identity_.baudIndex, RangeOf(flash_));
  ram_ = eeprom_;

  // Let the object swing about the factory teach value.
  const LayoutWords& w = WordsOf(layout_);
  const Record& p0 = eeprom_[0];
  double teach = p0[w.teach];
  double tolerance = std::max(p0[w.upperTolerance], p0[w.lowerTolerance]);
  if (w.micrometres) {
    const MicronScale scale(setup_, eeprom_, flash_);
    const std::int32_t teachUm = JoinPair(p0[w.teach], p0[w.teach + 1]);
    const std::int32_t toleranceUm =
        std::max(JoinPair(p0[w.upperTolerance], p0[w.upperTolerance + 1]),
                 JoinPair(p0[w.lowerTolerance], p0[w.lowerTolerance + 1]));
    teach = scale.Pixels(teachUm);
    tolerance = scale.Pixels(teachUm + toleranceUm) - teach;
  }
  motion_ = {teach, kSwingOverTolerance * tolerance, kMotionPeriod, kMotionNoise};
  // Set at the factory to the stored tolerance, so switching the potentiometer on changes nothing
  // until someone turns it.
  const std::int64_t stored = w.micrometres
                                  ? JoinPair(p0[w.upperTolerance], p0[w.upperTolerance + 1])
                                  : p0[w.upperTolerance];
  potentiometer_ = PotentiometerStepFor(setup_, RangeOf(flash_), stored);
}

void SensorModel::Receive(const std::uint8_t* data, std::size_t count, double now, int baud) {
  if (vanished_ || data == nullptr || baud <= 0) return;
  Touch(now);
  AdvanceTo(now);
  // The PC's UART sends its bytes back to back, after whatever it was still sending.
  const double byteTime = LineByteTime(baud);
  const double start = std::max(now, inLineFreeAt_);
  for (std::size_t i = 0; i < count; ++i) {
    const double arrival = start + static_cast<double>(i + 1) * byteTime;
    // At a wrong rate the sensor's UART sees framing errors, never a byte.
    if (baud != BaudOfIndex(BaudIndexAt(arrival))) continue;
    if (arrival < offUntil_) continue;  // switched off
    FrameBytes frame;
    if (receiver_.Push(data[i], arrival, frame)) HandleFrame(frame, arrival);
    if (vanished_) return;  // a fault closed the line on this frame's reply
  }
  inLineFreeAt_ = start + static_cast<double>(count) * byteTime;
}

void SensorModel::TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out) {
  if (vanished_) return;
  Touch(now);
  // Triggers go out one at a time between deliveries, so a long gap cannot fill the line.
  do {
    line_.Deliver(now, pcBaud, out);
  } while (SendNextTrigger(now));
}

double SensorModel::NextDueTime() const {
  if (vanished_) return std::numeric_limits<double>::infinity();
  double next = line_.NextArrival();
  if (ExternalTrigger()) next = std::min(next, PredictTriggerArrival());
  return next;
}

int SensorModel::Baud() const {
  return BaudOfIndex(BaudIndex());
}

int SensorModel::BaudIndex() const {
  return BaudIndexAt(clock_);
}

void SensorModel::AddFault(const Fault& fault) {
  if (fault.replyNumber < 1) return;
  faults_.Add(repliesSent_ + static_cast<std::uint64_t>(fault.replyNumber), EffectOf(fault));
}

void SensorModel::SetSilent(bool silent) {
  silent_ = silent;
}

void SensorModel::Vanish() {
  vanished_ = true;
  line_.Clear();
  receiver_.Reset();
}

bool SensorModel::Vanished() const {
  return vanished_;
}

const std::vector<LoggedFrame>& SensorModel::FrameLog() const {
  return log_;
}

void SensorModel::ClearFrameLog() {
  log_.clear();
}

std::array<std::array<std::uint16_t, 15>, 2>& SensorModel::Ram() {
  return ram_;
}

std::array<std::array<std::uint16_t, 15>, 2>& SensorModel::Eeprom() {
  return eeprom_;
}

std::array<std::array<std::uint16_t, 256>, 10>& SensorModel::Flash() {
  return flash_;
}

const Identity& SensorModel::GetIdentity() const {
  return identity_;
}

void SensorModel::SetRecorderWords(const std::array<std::uint16_t, 7>& words) {
  recorderWords_ = words;
}

void SensorModel::SetFlashQuirks(const FlashQuirks& quirks) {
  flashQuirks_ = quirks;
}

void SensorModel::SetTriggerPeriod(double seconds) {
  if (!(seconds > 0.0)) return;
  triggerPeriod_ = std::max(kMinTriggerPeriod, seconds);
  nextTrigger_ = static_cast<std::int64_t>(std::floor(clock_ / triggerPeriod_)) + 1;
}

Layout SensorModel::GetLayout() const {
  return layout_;
}

void SensorModel::SetEdgeMotion(const EdgeMotion& motion) {
  motion_ = motion;
}

const EdgeMotion& SensorModel::GetEdgeMotion() const {
  return motion_;
}

void SensorModel::SetPotentiometer(int steps) {
  potentiometer_ = std::clamp(steps, 0, kPotentiometerSteps);
}

double SensorModel::LineByteTime(int baud) const {
  return identity_.lineTime ? ByteTime(baud) : 0.0;
}

int SensorModel::BaudIndexAt(double time) const {
  return time >= pendingBaudAt_ ? pendingBaudIndex_ : baudIndex_;
}

bool SensorModel::ExternalTrigger() const {
  return !vanished_ && ram_[1][kRs232ModeWord] == 1;
}

double SensorModel::PredictTriggerArrival() const {
  if (silent_) return std::numeric_limits<double>::infinity();
  // Mirrors Send: a dropped (or cut to nothing) frame passes the turn to the next trigger.
  std::uint64_t number = repliesSent_;
  for (std::int64_t k = nextTrigger_;
       k < nextTrigger_ + static_cast<std::int64_t>(FaultBook::kCapacity) + 1; ++k) {
    const ReplyEffect effect = faults_.EffectFor(++number);
    if (effect.goSilent || effect.vanish) break;
    if (SentSize(effect, kReplyFrameBytes) == 0) continue;
    const double fired = static_cast<double>(k) * triggerPeriod_;
    const double start = std::max(fired + identity_.answerTime + effect.delay, outLineFreeAt_);
    return start + LineByteTime(BaudOfIndex(BaudIndexAt(start)));
  }
  return std::numeric_limits<double>::infinity();
}

void SensorModel::Touch(double now) {
  clock_ = std::max(clock_, now);
}

void SensorModel::AdvanceTo(double time) {
  while (SendNextTrigger(time)) {
  }
}

bool SensorModel::SendNextTrigger(double time) {
  const double fired = static_cast<double>(nextTrigger_) * triggerPeriod_;
  if (fired > time) return false;
  if (fired < offUntil_) {
    ++nextTrigger_;  // switched off: no frame for this trigger
    return true;
  }
  if (!ExternalTrigger() || line_.Full()) {
    // No frames (or no room for them) up to `time`: skip those triggers without a loop.
    nextTrigger_ = static_cast<std::int64_t>(std::floor(time / triggerPeriod_)) + 1;
    return false;
  }
  ++nextTrigger_;
  Reply reply;
  std::array<std::uint16_t, 16> words{};
  RecorderWords(Scan(fired), words);
  SetMeasurementReply(reply, kRecorder, words);
  Send(reply, fired + identity_.answerTime);
  return true;
}

void SensorModel::HandleFrame(const FrameBytes& bytes, double time) {
  AdvanceTo(time);
  LoggedFrame request;
  request.time = time;
  request.bytes = bytes;
  log_.push_back(request);

  const Reading reading = Scan(time);
  Reply reply;
  // A fault may have the sensor answer another command than the one asked.
  LoggedFrame answered = request;
  const ReplyEffect next = faults_.EffectFor(repliesSent_ + 1);
  if (next.answerAs >= 0) PutWord(&answered.bytes[2], static_cast<std::uint16_t>(next.answerAs));
  if (!Answer(answered, reading, reply)) return;
  const double left = Send(reply, time + identity_.answerTime);
  if (reply.switchBaudTo >= 0) {
    if (std::isfinite(pendingBaudAt_)) baudIndex_ = pendingBaudIndex_;
    pendingBaudIndex_ = reply.switchBaudTo;
    pendingBaudAt_ = left;
  }
}

double SensorModel::Send(const Reply& reply, double readyAt) {
  const double queuedAt = std::max(readyAt, outLineFreeAt_);
  const double nominalEnd =
      queuedAt + static_cast<double>(reply.size) * LineByteTime(BaudOfIndex(BaudIndexAt(queuedAt)));
  // A silent sensor still works; its transmitter just never reaches the PC.
  if (silent_ || vanished_ || readyAt < offUntil_) return nominalEnd;

  const std::uint64_t number = ++repliesSent_;
  const ReplyEffect effect = faults_.EffectFor(number);
  faults_.Forget(number);
  if (effect.vanish) {
    Vanish();
    return nominalEnd;
  }
  if (effect.powerOff > 0) {
    // Off: what was on its way is lost, a half-heard request with it; on again, RAM is what the
    // EEPROM holds.
    offUntil_ = readyAt + effect.powerOff;
    line_.Clear();
    receiver_.Reset();
    ram_ = eeprom_;
    return nominalEnd;
  }
  if (effect.goSilent) {
    silent_ = true;
    return nominalEnd;
  }
  if (effect.drop) return nominalEnd;

  std::array<std::uint8_t, ReplyLine::kMaxBytes> bytes{};
  std::copy(reply.bytes.begin(), reply.bytes.begin() + reply.size, bytes.begin());
  const std::size_t size =
      ApplyEffect(effect, reply.isFrame, bytes.data(), reply.size, bytes.size());
  const double start = std::max(readyAt + effect.delay, outLineFreeAt_);
  const int baud = BaudOfIndex(BaudIndexAt(start));
  const double byteTime = LineByteTime(baud);
  if (size == 0) return start;
  // A reply that finds the line full is lost on the PC's side, but it did take its time to send.
  line_.Push(start, baud, byteTime, bytes.data(), size);
  outLineFreeAt_ = start + static_cast<double>(size) * byteTime;
  return outLineFreeAt_;
}

Reading SensorModel::Scan(double time) {
  const Reading reading = TakeReading(setup_, ram_, motion_, time);
  if (!haveExtremes_) {
    maximum_ = minimum_ = reading.value;
    haveExtremes_ = true;
  } else {
    maximum_ = std::max(maximum_, reading.value);
    minimum_ = std::min(minimum_, reading.value);
  }
  return reading;
}

}  // namespace kvor::sim
