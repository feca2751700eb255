// A simulated K-VOR MZ sensor that speaks the wire protocol: 36-byte request frames in, reply
// frames and raw blocks out, with a line-time model, a frame log and fault injection.
// It is written from the protocol alone and shares no code with the program, so that it can
// catch the program's own encoding faults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sim/fault_book.h"
#include "sim/frame_receiver.h"
#include "sim/measurement_scene.h"
#include "sim/parameter_layout.h"
#include "sim/reply_frames.h"
#include "sim/reply_line.h"
#include "sim/tolerance_band.h"
#include "sim/xflash.h"

namespace kvor::sim {

struct Identity {
  // Raw firmware text (command 7); the first eight characters name the family.
  std::string firmwareText = "K-VOR-MZ-37 Firmware V3.18 SIM";
  std::uint16_t infoKind = 1;
  std::uint16_t pixelCount = 1024;
  std::uint16_t calibDataSize = 2048;
  std::uint16_t subVersion = 317;
  std::uint16_t modelCode = 37;
  std::uint16_t videoResolution = 256;
  int baudIndex = 1;          // 0..4 = 9600, 19200, 38400, 57600, 115200
  double answerTime = 0.002;  // seconds between the end of a request and the start of its reply
  // Bytes take their time on the line at the current baud (10 bits a byte); off, a request
  // arrives and its reply leaves at once, so only the answer time is left.
  bool lineTime = true;
};

enum class FaultKind : std::uint8_t {
  Drop,        // the reply is not sent
  Delay,       // the reply leaves `seconds` later
  Truncate,    // only the first `bytes` bytes are sent
  Extend,      // `bytes` extra bytes follow the reply
  Prefix,      // `bytes` stray bytes (say, the tail of an earlier frame) come before the reply
  Garble,      // every byte of the reply is inverted
  WrongCode,   // the reply carries `code` in place of the command code
  AnswerAs,    // the reply is the sensor's answer to command `code`, its code and words, in place
               // of the answer to the command asked (a frame of another kind)
  WrongWord,   // data word `word` of a frame reply (bytes 6 + 2 x word) carries `value`
  GoSilent,    // from this reply on nothing the sensor sends reaches the PC, as SetSilent(true)
  Vanish,      // the line closes just before this reply would leave, as Vanish()
  PowerCycle,  // switched off just before this reply for `seconds`: it hears and sends nothing,
               // then starts again with its RAM loaded from EEPROM
};

struct Fault {
  int replyNumber = 1;  // 1 = the first reply (frame or raw block) the sensor sends after AddFault
  FaultKind kind = FaultKind::Drop;
  double seconds = 0.0;
  int bytes = 0;
  std::uint16_t code = 0;
  int word = 0;
  std::uint16_t value = 0;
};

struct LoggedFrame {
  double time = 0.0;  // when the last byte reached the sensor
  std::array<std::uint8_t, 36> bytes{};
  std::uint16_t Code() const { return Word(2); }
  std::uint16_t Argument() const { return Word(4); }
  std::uint16_t DataWord(int i) const { return Word(6 + 2 * i); }
  std::uint16_t Word(int byteOffset) const {
    return static_cast<std::uint16_t>((bytes[byteOffset] << 8) | bytes[byteOffset + 1]);
  }
};

inline int BaudOfIndex(int index) {
  constexpr int kBauds[] = {9600, 19200, 38400, 57600, 115200};
  return index >= 0 && index <= 4 ? kBauds[index] : 19200;
}

// Seconds one byte takes on the line at `baud` (10 bits a byte).
inline double ByteTime(int baud) {
  return 10.0 / baud;
}

class SensorModel {
 public:
  explicit SensorModel(Identity identity = {});

  // Bytes written by the PC at time `now` at `baud`. They reach the sensor one byte time apart;
  // bytes sent at a rate other than the sensor's are line noise to it.
  void Receive(const std::uint8_t* data, std::size_t count, double now, int baud);

  // Appends to `out` every byte that has fully arrived at the PC by `now`. Bytes the sensor sent
  // at a rate other than `pcBaud` are lost as framing errors.
  void TakeDue(double now, int pcBaud, std::vector<std::uint8_t>& out);

  // The earliest time at which TakeDue would deliver something (+infinity when nothing is due).
  double NextDueTime() const;

  // The sensor's rate as of the latest time given to Receive or TakeDue. A change by request
  // takes effect when its acknowledgement has left.
  int Baud() const;
  int BaudIndex() const;

  // Replies are counted in the order they leave, unsolicited recorder frames included. At most
  // 32 faults wait at a time; further ones are ignored.
  void AddFault(const Fault& fault);
  // Receives, logs and carries out every request, but nothing it sends reaches the PC (replies
  // and unsolicited frames alike); a silent sensor's replies are not counted for faults.
  void SetSilent(bool silent);
  void Vanish();  // the sensor is gone: the line is closed
  bool Vanished() const;

  // Every complete request frame the sensor received, in order.
  const std::vector<LoggedFrame>& FrameLog() const;
  void ClearFrameLog();

  // Parameter memories as raw words, [record][word].
  std::array<std::array<std::uint16_t, 15>, 2>& Ram();
  std::array<std::array<std::uint16_t, 15>, 2>& Eeprom();
  // X-FLASH, 10 pages of 256 words; page 1 holds the calibration information block.
  std::array<std::array<std::uint16_t, 256>, 10>& Flash();
  const Identity& GetIdentity() const;
  // How the firmware keeps the flash otherwise than asked (sim/xflash.h); none from the factory.
  void SetFlashQuirks(const FlashQuirks& quirks);

  // In external-trigger mode (RS-232 mode 1) the sensor sends a recorder frame every period.
  void SetTriggerPeriod(double seconds);
  // Every recorder frame (0x12) carries these words 0-6 (measured value, left and right edge,
  // micrometres low and high half, edge count, integration time) instead of a reading.
  void SetRecorderWords(const std::array<std::uint16_t, 7>& words);

  // The parameter layout the sensor's identity selects.
  Layout GetLayout() const;
  // How the measured object moves (pixels, seconds); an amplitude of 0 holds it still.
  void SetEdgeMotion(const EdgeMotion& motion);
  const EdgeMotion& GetEdgeMotion() const;
  // The housing potentiometer, 0..2048 steps of its travel (see tolerance_band.h); it sets the
  // tolerance in hardware modes 1 and 3. From the factory it stands at the stored tolerance.
  void SetPotentiometer(int steps);

 private:
  // Private state is the implementation's own; the public members above are the contract that
  // the test serial layer (SimPorts) and kvor-mz-sim build on.
  using Reply = OutgoingReply;

  int BaudIndexAt(double time) const;
  // One byte's time on the line at `baud`, or 0 with the line-time model off.
  double LineByteTime(int baud) const;
  bool ExternalTrigger() const;
  double PredictTriggerArrival() const;
  void Touch(double now);
  // Sends the unsolicited frames of every trigger up to `time`.
  void AdvanceTo(double time);
  // Sends the frame of the next trigger if it fires by `time`; false when none does.
  bool SendNextTrigger(double time);
  void HandleFrame(const FrameBytes& bytes, double time);
  // Returns when the reply has left the sensor (or would have).
  double Send(const Reply& reply, double readyAt);
  Reading Scan(double time);

  // The sensor's answer to one request; false when it sends none.
  bool Answer(const LoggedFrame& request, const Reading& reading, Reply& reply);
  void AnswerParameterWrite(const LoggedFrame& request, Records& memory, Reply& reply);
  void AnswerParameterRead(const LoggedFrame& request, const Records& memory, Reply& reply);
  void AnswerTeach(const LoggedFrame& request, const Reading& reading, Reply& reply);
  void AnswerFirmware(Reply& reply) const;
  void AnswerVideo(const LoggedFrame& request, const Reading& reading, Reply& reply) const;
  void AnswerHardwareInfo(Reply& reply) const;
  void AnswerFlash(const LoggedFrame& request, Reply& reply);
  void WriteOrReadFlash(const LoggedFrame& request, Reply& reply);
  void AnswerBaudChange(const LoggedFrame& request, Reply& reply);
  void RunWords(const Reading& reading, std::array<std::uint16_t, 16>& words) const;
  void ExtendedWords(const Reading& reading, std::array<std::uint16_t, 16>& words) const;
  void RecorderWords(const Reading& reading, std::array<std::uint16_t, 16>& words) const;
  ToleranceBand Band() const;
  std::uint16_t OutputState(const Reading& reading) const;

  Identity identity_;
  Layout layout_ = Layout::A;
  SceneSetup setup_;
  EdgeMotion motion_;
  int potentiometer_ = 0;
  Records ram_{};
  Records eeprom_{};
  FlashPages flash_{};
  FlashQuirks flashQuirks_;

  FrameReceiver receiver_;
  ReplyLine line_;
  FaultBook faults_;
  std::vector<LoggedFrame> log_;

  double clock_ = 0.0;          // the latest time the model has been told about
  double inLineFreeAt_ = 0.0;   // when the PC's last byte has reached the sensor
  double outLineFreeAt_ = 0.0;  // when the sensor's last reply has left
  int baudIndex_ = 1;
  int pendingBaudIndex_ = 1;
  double pendingBaudAt_ = std::numeric_limits<double>::infinity();
  std::uint64_t repliesSent_ = 0;
  double triggerPeriod_ = 0.1;
  std::optional<std::array<std::uint16_t, 7>> recorderWords_;
  std::int64_t nextTrigger_ = 1;  // the next trigger fires at nextTrigger_ * triggerPeriod_
  bool silent_ = false;
  bool vanished_ = false;
  double offUntil_ = -1.0;  // switched off until then (power cycle)
  bool haveExtremes_ = false;
  std::uint16_t maximum_ = 0;
  std::uint16_t minimum_ = 0;
};

}  // namespace kvor::sim
