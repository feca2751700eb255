#include "sim/fault_book.h"

#include <algorithm>

#include "sim/wire_words.h"

namespace kvor::sim {

void ReplyEffect::Combine(const ReplyEffect& other) {
  drop = drop || other.drop;
  delay += other.delay;
  if (other.keep >= 0) keep = keep < 0 ? other.keep : std::min(keep, other.keep);
  extra = std::min(FaultBook::kMaxExtra, extra + other.extra);
  prefix = std::min(FaultBook::kMaxExtra - extra, prefix + other.prefix);
  garble = garble || other.garble;
  if (other.wrongCode) {
    wrongCode = true;
    code = other.code;
  }
  if (other.answerAs >= 0) answerAs = other.answerAs;
  if (other.word >= 0) {
    word = other.word;
    value = other.value;
  }
  goSilent = goSilent || other.goSilent;
  vanish = vanish || other.vanish;
  powerOff = std::max(powerOff, other.powerOff);
}

void FaultBook::Add(std::uint64_t reply, const ReplyEffect& effect) {
  if (count_ >= kCapacity) return;
  entries_[count_++] = {reply, effect};
}

ReplyEffect FaultBook::EffectFor(std::uint64_t reply) const {
  ReplyEffect effect;
  for (std::size_t i = 0; i < count_; ++i) {
    if (entries_[i].reply == reply) effect.Combine(entries_[i].effect);
  }
  return effect;
}

void FaultBook::Forget(std::uint64_t reply) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (entries_[i].reply > reply) entries_[kept++] = entries_[i];
  }
  count_ = kept;
}

std::size_t ApplyEffect(const ReplyEffect& effect, bool isFrame, std::uint8_t* bytes,
                        std::size_t size, std::size_t capacity) {
  if (effect.wrongCode && isFrame && size >= 4) PutWord(bytes + 2, effect.code);
  if (effect.word >= 0 && isFrame) {
    const std::size_t at = 6 + 2 * static_cast<std::size_t>(effect.word);
    if (at + 2 <= size) PutWord(bytes + at, effect.value);
  }
  if (effect.keep >= 0) size = std::min(size, static_cast<std::size_t>(effect.keep));
  const std::size_t prefix = std::min(capacity - std::min(capacity, size),
                                      static_cast<std::size_t>(std::max(0, effect.prefix)));
  std::copy_backward(bytes, bytes + size, bytes + size + prefix);
  std::fill(bytes, bytes + prefix, FaultBook::kExtraByte);
  size += prefix;
  const std::size_t extended = std::min(capacity, size + static_cast<std::size_t>(effect.extra));
  std::fill(bytes + size, bytes + extended, FaultBook::kExtraByte);
  size = extended;
  if (effect.garble) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
  }
  return size;
}

std::size_t SentSize(const ReplyEffect& effect, std::size_t size) {
  if (effect.drop || effect.goSilent || effect.vanish || effect.powerOff > 0) return 0;
  if (effect.keep >= 0) size = std::min(size, static_cast<std::size_t>(effect.keep));
  return size + static_cast<std::size_t>(effect.extra) + static_cast<std::size_t>(effect.prefix);
}

}  // namespace kvor::sim
