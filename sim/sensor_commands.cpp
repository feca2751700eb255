// How the sensor answers each request code: parameters, measurements, identification, video,
// calibration flash and baud rate.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/command_codes.h"
#include "sim/reply_frames.h"
#include "sim/sensor_model.h"
#include "sim/wire_words.h"

namespace kvor::sim {

namespace {
constexpr std::size_t kFirmwareBytes = 72;
constexpr int kVideoBlockSamples = 64;
constexpr std::size_t kInfoWords = 15;
// Hardware-information words the program only stores.
constexpr std::uint16_t kSerialNumber = 2411;
constexpr std::uint16_t kBoardRevision = 3;
constexpr std::uint16_t kPixelPitchUm = 14;
// The older table write addresses a block by table page and offset.
constexpr std::uint16_t kLastTablePage = 9;
constexpr std::size_t kOldBlockWords = 8;
constexpr std::size_t kMaxBlockWords = 14;  // data words 1..14 after the count
constexpr int kLastBaudIndex = 4;

std::array<std::uint16_t, 15> DataWords(const LoggedFrame& frame) {
  std::array<std::uint16_t, 15> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = frame.DataWord(static_cast<int>(i));
  return words;
}

// Every acknowledgement echoes the request's argument and data words.
void Acknowledge(const LoggedFrame& request, OutgoingReply& reply) {
  SetGenericReply(reply, request.Code(), request.Argument(), DataWords(request));
}

std::int32_t PairAt(const Record& record, int word) {
  return JoinPair(record[word], record[word + 1]);
}

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::uint16_t ClampToWord(double value) {
  return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 65535.0)));
}
}  // namespace

bool SensorModel::Answer(const LoggedFrame& request, const Reading& reading, Reply& reply) {
  std::array<std::uint16_t, 16> words{};
  switch (request.Code()) {
    case kDummy:
      return false;
    case kWriteRam:
      AnswerParameterWrite(request, ram_, reply);
      return true;
    case kReadRam:
      AnswerParameterRead(request, ram_, reply);
      return true;
    case kWriteEeprom:
      AnswerParameterWrite(request, eeprom_, reply);
      return true;
    case kReadEeprom:
      AnswerParameterRead(request, eeprom_, reply);
      return true;
    case kTeach:
      AnswerTeach(request, reading, reply);
      return true;
    case kFirmware:
      AnswerFirmware(reply);
      return true;
    case kMeasure:
      RunWords(reading, words);
      SetMeasurementReply(reply, kMeasure, words);
      return true;
    case kVideoBlock:
      AnswerVideo(request, reading, reply);
      return true;
    case kHardwareInfo:
      AnswerHardwareInfo(reply);
      return true;
    case kResetExtremes:
      haveExtremes_ = false;
      Acknowledge(request, reply);
      return true;
    case kRecorder:
    case kRecorderAlt:
      RecorderWords(reading, words);
      SetMeasurementReply(reply, kRecorder, words);
      return true;
    case kMeasureExtended:
      ExtendedWords(reading, words);
      SetMeasurementReply(reply, kMeasureExtended, words);
      return true;
    case kWriteCalibInfo:
    case kReadCalibInfo:
    case kWriteBlockByPage:
    case kErasePage:
    case kWriteBlock:
      AnswerFlash(request, reply);
      return true;
    case kChangeBaud:
      AnswerBaudChange(request, reply);
      return true;
    default:
      // Echo, and any code the firmware does not know: the sensor answers with a generic frame
      // that carries the code back, so a PC waiting for an acknowledgement is never left hanging.
      Acknowledge(request, reply);
      return true;
  }
}

void SensorModel::AnswerParameterWrite(const LoggedFrame& request, Records& memory, Reply& reply) {
  // Only para0 and para1 exist; another argument is acknowledged and changes nothing.
  if (request.Argument() < memory.size()) memory[request.Argument()] = DataWords(request);
  Acknowledge(request, reply);
}

void SensorModel::AnswerParameterRead(const LoggedFrame& request, const Records& memory,
                                      Reply& reply) {
  const std::uint16_t which = request.Argument();
  SetGenericReply(reply, request.Code(), which,
                  which < memory.size() ? memory[which] : std::array<std::uint16_t, 15>{});
}

void SensorModel::AnswerTeach(const LoggedFrame& request, const Reading& reading, Reply& reply) {
  const LayoutWords& w = WordsOf(layout_);
  if (w.micrometres) {
    const MicronScale scale(setup_, ram_, flash_);
    SplitPair(scale.ValueOf(reading, reading.value), ram_[0][w.teach], ram_[0][w.teach + 1]);
  } else {
    ram_[0][w.teach] = reading.value;
  }
  Acknowledge(request, reply);
}

void SensorModel::AnswerFirmware(Reply& reply) const {
  std::array<std::uint8_t, kFirmwareBytes> text{};
  const std::size_t length = std::min(identity_.firmwareText.size(), kFirmwareBytes);
  std::copy_n(identity_.firmwareText.begin(), length, text.begin());
  SetRawReply(reply, text.data(), text.size());
}

void SensorModel::AnswerVideo(const LoggedFrame& request, const Reading& reading,
                              Reply& reply) const {
  std::array<std::uint8_t, 2 * kVideoBlockSamples> block{};
  for (int i = 0; i < kVideoBlockSamples; ++i) {
    const int sample = request.Argument() + i;
    const std::uint16_t level = sample < kVideoSamples ? VideoLevel(setup_, reading, sample) : 0;
    PutWord(block.data() + 2 * i, level);
  }
  SetRawReply(reply, block.data(), block.size());
}

void SensorModel::AnswerHardwareInfo(Reply& reply) const {
  // The eleven information words start right after the code, where a generic frame has its
  // argument echo.
  const std::array<std::uint16_t, 11> info = {identity_.infoKind,
                                              kSerialNumber,
                                              kBoardRevision,
                                              0,
                                              identity_.pixelCount,
                                              identity_.calibDataSize,
                                              kPixelPitchUm,
                                              0,
                                              identity_.subVersion,
                                              identity_.modelCode,
                                              identity_.videoResolution};
  std::array<std::uint16_t, 15> words{};
  std::copy(info.begin() + 1, info.end(), words.begin());
  SetGenericReply(reply, kHardwareInfo, info[0], words);
}

void SensorModel::AnswerFlash(const LoggedFrame& request, Reply& reply) {
  WriteOrReadFlash(request, reply);
  // A write's acknowledgement under another code, when the firmware has that quirk.
  if (request.Code() != kReadCalibInfo && flashQuirks_.ackCode != 0 && reply.size >= 4) {
    PutWord(reply.bytes.data() + 2, flashQuirks_.ackCode);
  }
}

void SensorModel::WriteOrReadFlash(const LoggedFrame& request, Reply& reply) {
  // A request for a place outside the flash is acknowledged and writes nothing.
  const std::uint16_t address = request.Argument();
  switch (request.Code()) {
    case kWriteCalibInfo:
      if (address == kInfoAddress) {
        for (std::size_t i = 0; i < kInfoWords; ++i) {
          std::uint16_t word = request.DataWord(static_cast<int>(i));
          if (static_cast<int>(i) == flashQuirks_.alteredInfoWord)
            word = static_cast<std::uint16_t>(~word);
          flash_[kInfoPage][i] = word;
        }
      }
      Acknowledge(request, reply);
      return;
    case kReadCalibInfo: {
      std::array<std::uint16_t, 15> words{};
      words.fill(kErased);
      if (address == kInfoAddress) {
        std::copy_n(flash_[kInfoPage].begin(), kInfoWords, words.begin());
      }
      SetGenericReply(reply, kReadCalibInfo, address, words);
      return;
    }
    case kErasePage:
      if (const auto page = PageStartingAt(address)) flash_[*page].fill(kErased);
      Acknowledge(request, reply);
      return;
    case kWriteBlock: {
      const std::size_t count = request.DataWord(0);
      if (count <= kMaxBlockWords && RangeInFlash(address, count)) {
        for (std::size_t i = 0; i < count; ++i) {
          WriteFlash(flash_, address + i, request.DataWord(static_cast<int>(1 + i)));
        }
      }
      Acknowledge(request, reply);
      return;
    }
    case kWriteBlockByPage: {
      const std::uint16_t page = request.DataWord(0);
      const std::uint16_t offset = address;
      if (page >= kFirstTablePage && page <= kLastTablePage &&
          offset + kOldBlockWords <= kPageWords) {
        for (std::size_t i = 0; i < kOldBlockWords; ++i) {
          flash_[page][offset + i] = request.DataWord(static_cast<int>(1 + i));
        }
      }
      // This acknowledgement names the block it was asked to write.
      SetGenericReply(reply, kWriteBlockByPage, offset, {offset, page});
      return;
    }
    default:
      Acknowledge(request, reply);
      return;
  }
}

void SensorModel::AnswerBaudChange(const LoggedFrame& request, Reply& reply) {
  // The acknowledgement leaves at the old rate; the sensor changes over once it has gone.
  const std::uint16_t index = request.Argument();
  if (index <= kLastBaudIndex) {
    reply.switchBaudTo = index;
    ram_[1][kBaudWord] = index;
  }
  Acknowledge(request, reply);
}

void SensorModel::RunWords(const Reading& reading, std::array<std::uint16_t, 16>& words) const {
  const LayoutWords& w = WordsOf(layout_);
  const MicronScale scale(setup_, ram_, flash_);
  const Record& p0 = ram_[0];
  words[0] = reading.leftEdge;
  words[1] = reading.rightEdge;
  words[2] = reading.value;
  SplitPair(scale.ValueOf(reading, reading.value), words[3], words[4]);
  words[5] = w.micrometres ? ClampToWord(scale.Pixels(PairAt(p0, w.teach))) : p0[w.teach];
  words[6] = PotentiometerWord(setup_, potentiometer_);
  words[7] = reading.edgeCount;
  words[8] = reading.sideLeft;
  words[9] = reading.sideRight;
  words[10] = reading.power;
  words[11] = maximum_;
  words[12] = minimum_;
  words[13] = OutputState(reading);
  words[14] = 0;
  words[15] = reading.integrationTime;
}

void SensorModel::ExtendedWords(const Reading& reading,
                                std::array<std::uint16_t, 16>& words) const {
  const MicronScale scale(setup_, ram_, flash_);
  // The band in micrometres; a pixel band goes through the scale like the measured value.
  const ToleranceBand band = Band();
  const auto inMicrometres = [&](std::int64_t value) {
    return WordsOf(layout_).micrometres ? ClampToInt32(value)
                                        : scale.ValueOf(reading, static_cast<double>(value));
  };
  words.fill(0);
  words[0] = reading.leftEdge;
  words[1] = reading.rightEdge;
  words[2] = reading.value;
  SplitPair(scale.ValueOf(reading, reading.value), words[3], words[4]);
  SplitPair(inMicrometres(band.teach), words[5], words[6]);
  SplitPair(inMicrometres(band.upper), words[7], words[8]);
  SplitPair(inMicrometres(band.lower), words[9], words[10]);
  SplitPair(scale.ValueOf(reading, maximum_), words[11], words[12]);
}

void SensorModel::RecorderWords(const Reading& reading,
                                std::array<std::uint16_t, 16>& words) const {
  words.fill(0);
  if (recorderWords_) {
    std::copy(recorderWords_->begin(), recorderWords_->end(), words.begin());
    return;
  }
  const MicronScale scale(setup_, ram_, flash_);
  words[0] = reading.value;
  words[1] = reading.leftEdge;
  words[2] = reading.rightEdge;
  SplitPair(scale.ValueOf(reading, reading.value), words[3], words[4]);
  words[5] = reading.edgeCount;
  words[6] = reading.integrationTime;
}

ToleranceBand SensorModel::Band() const {
  return BandOf(setup_, ram_, RangeOf(flash_), potentiometer_);
}

std::uint16_t SensorModel::OutputState(const Reading& reading) const {
  // Layout B compares in micrometres, the others in pixels.
  const std::int64_t value = WordsOf(layout_).micrometres
                                 ? MicronScale(setup_, ram_, flash_).ValueOf(reading, reading.value)
                                 : reading.value;
  return OutputBits(Band(), value, ram_[0][kPolarityWord]);
}

}  // namespace kvor::sim
