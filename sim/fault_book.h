// Faults booked against reply numbers, and what they do to the bytes of one reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvor::sim {

// What happens to one reply; several faults on the same reply combine.
struct ReplyEffect {
  bool drop = false;
  double delay = 0.0;
  int keep = -1;   // bytes kept; negative = all
  int extra = 0;   // bytes appended
  int prefix = 0;  // bytes put in front
  bool garble = false;
  bool wrongCode = false;
  std::uint16_t code = 0;
  int answerAs = -1;  // the command answered in place of the one asked; negative = that one
  int word = -1;      // data word replaced by `value`; negative = none
  std::uint16_t value = 0;
  bool goSilent = false;
  bool vanish = false;
  double powerOff = 0.0;  // seconds the sensor is switched off, from just before this reply

  void Combine(const ReplyEffect& other);
};

class FaultBook {
 public:
  static constexpr std::size_t kCapacity = 32;
  // Extra bytes (in front and behind together) one reply can carry; more are cut to this.
  static constexpr int kMaxExtra = 256;
  static constexpr std::uint8_t kExtraByte = 0xEE;

  // Books `effect` for reply number `reply` (counted from the model's start). Bookings beyond the
  // capacity are not kept.
  void Add(std::uint64_t reply, const ReplyEffect& effect);
  ReplyEffect EffectFor(std::uint64_t reply) const;
  // Removes the bookings of every reply up to and including `reply`.
  void Forget(std::uint64_t reply);

 private:
  struct Entry {
    std::uint64_t reply = 0;
    ReplyEffect effect;
  };
  std::array<Entry, kCapacity> entries_{};
  std::size_t count_ = 0;
};

// Applies `effect` (all but drop and delay) to a reply of `size` bytes held in a buffer of
// `capacity` bytes; returns the new size. Raw replies (`isFrame` false) have no code to replace.
std::size_t ApplyEffect(const ReplyEffect& effect, bool isFrame, std::uint8_t* bytes,
                        std::size_t size, std::size_t capacity);

// Bytes that leave the sensor for a reply of `size` bytes under `effect` (0 when dropped).
std::size_t SentSize(const ReplyEffect& effect, std::size_t size);

}  // namespace kvor::sim
