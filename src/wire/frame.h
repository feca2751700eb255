// The 36-byte request and reply frames of the sensor's wire protocol, and the command codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "wire/sensor_identity.h"
#include "wire/words.h"

namespace kvor::wire {

inline constexpr std::size_t kFrameBytes = 36;
inline constexpr std::size_t kBufferBytes = 4096;
inline constexpr int kFrameWords = 16;  // 15 data words of a frame, 16 for measurement replies

using FrameWords = std::array<std::uint16_t, kFrameWords>;
using ByteBuffer = std::array<std::uint8_t, kBufferBytes>;
using ReplyBytes = std::array<std::uint8_t, kFrameBytes>;  // one whole reply frame

// Command codes of the request frame (bytes 2-3).
namespace cmd {
inline constexpr std::uint16_t kDummy = 0;
inline constexpr std::uint16_t kSendRam = 1;
inline constexpr std::uint16_t kGetRam = 2;
inline constexpr std::uint16_t kSendEeprom = 3;
inline constexpr std::uint16_t kGetEeprom = 4;
inline constexpr std::uint16_t kEcho = 5;
inline constexpr std::uint16_t kTeach = 6;
inline constexpr std::uint16_t kFirmwareInfo = 7;
inline constexpr std::uint16_t kMeasure = 8;
inline constexpr std::uint16_t kVideoBlock = 9;
inline constexpr std::uint16_t kHardwareInfo = 10;
inline constexpr std::uint16_t kResetMaxMin = 11;
inline constexpr std::uint16_t kRecorder = 18;          // 0x12
inline constexpr std::uint16_t kRecorderAlt = 19;       // 0x13, answered like 0x12
inline constexpr std::uint16_t kWriteCalibInfo = 23;    // 0x17
inline constexpr std::uint16_t kReadCalibInfo = 24;     // 0x18
inline constexpr std::uint16_t kMeasureExt = 28;        // 0x1C
inline constexpr std::uint16_t kWriteCalibOld = 102;    // 0x66
inline constexpr std::uint16_t kErasePage = 180;        // 0xB4
inline constexpr std::uint16_t kWriteCalibBlock = 182;  // 0xB6
inline constexpr std::uint16_t kChangeBaud = 190;       // 0xBE
}  // namespace cmd

inline constexpr std::uint16_t kHeaderWord = 0x0055;
inline constexpr std::uint16_t kSyncWord = 0x00AA;

// The codes a reply frame can carry: the code of every request the sensor answers with a frame
// (the dummy frame gets no answer, the firmware text and the video blocks come raw).
bool KnownReplyCode(std::uint16_t code);

// Reply kinds as the receive handler reports them in ReplyCode.
namespace reply {
inline constexpr int kNone = 0;
inline constexpr int kGeneric = 1;
inline constexpr int kMeasure = 8;
inline constexpr int kRecorder = 18;
inline constexpr int kMeasureExt = 28;
}  // namespace reply

// Writes the request frame into the first 36 bytes of tx: 00 55, code, argument, 15 data words,
// every word most significant byte first.
void BuildCommandFrame(std::uint16_t code, std::uint16_t argument, const FrameWords& data,
                       ByteBuffer& tx);

// Decodes the reply frame in the first 36 bytes of rx into data and returns its kind:
// 18 for codes 18 and 19, 8, 28 (16 words from byte 4), else 1 (15 words from byte 6,
// word 15 keeps its value).
int DecodeReplyFrame(const ByteBuffer& rx, FrameWords& data);

// The code a reply carries in bytes 2-3, as the sensor sent it.
inline std::uint16_t ReplyCodeOf(const ByteBuffer& rx) {
  return WordAt(&rx[2]);
}

// One reply frame as the receive handler handed it over: its kind (what ReplyCode reports), the
// code it carries, its data words as DecodeReplyFrame reads them, its bytes, and when it was
// complete (the event pump's Timer()).
struct Reply {
  int kind = reply::kNone;
  std::uint16_t code = 0;
  FrameWords words{};
  ReplyBytes bytes{};
  double takenAt = 0.0;
};

// The hardware-information reply (command 10) carries eleven information words from byte 4, where
// a generic reply has its argument echo. Stores them into `sensor`, with the fields they give.
void StoreHardwareInfo(const ReplyBytes& reply, SensorIdentity& sensor);

}  // namespace kvor::wire
