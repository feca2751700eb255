#include "wire/frame.h"

namespace kvor::wire {

namespace {
constexpr std::uint16_t kReplyCodes[] = {
    cmd::kSendRam,
    cmd::kGetRam,
    cmd::kSendEeprom,
    cmd::kGetEeprom,
    cmd::kEcho,
    cmd::kTeach,
    cmd::kMeasure,
    cmd::kHardwareInfo,
    cmd::kResetMaxMin,
    cmd::kRecorder,
    cmd::kRecorderAlt,
    cmd::kWriteCalibInfo,
    cmd::kReadCalibInfo,
    cmd::kMeasureExt,
    cmd::kWriteCalibOld,
    cmd::kErasePage,
    cmd::kWriteCalibBlock,
    cmd::kChangeBaud,
};
}  // namespace

bool KnownReplyCode(std::uint16_t code) {
  for (const std::uint16_t known : kReplyCodes) {
    if (code == known) return true;
  }
  return false;
}

void BuildCommandFrame(std::uint16_t code, std::uint16_t argument, const FrameWords& data,
                       ByteBuffer& tx) {
  PutWord(&tx[0], kHeaderWord);
  PutWord(&tx[2], code);
  PutWord(&tx[4], argument);
  for (int i = 0; i < 15; ++i) PutWord(&tx[6 + 2 * i], data[i]);
}

int DecodeReplyFrame(const ByteBuffer& rx, FrameWords& data) {
  const auto code = static_cast<std::int16_t>(WordAt(&rx[2]));
  int kind = reply::kGeneric;
  if (code == cmd::kRecorder || code == cmd::kRecorderAlt)
    kind = reply::kRecorder;
  else if (code == cmd::kMeasure)
    kind = reply::kMeasure;
  else if (code == cmd::kMeasureExt)
    kind = reply::kMeasureExt;

  if (kind == reply::kGeneric) {
    for (int i = 0; i < 15; ++i) data[i] = WordAt(&rx[6 + 2 * i]);
  } else {
    for (int i = 0; i < 16; ++i) data[i] = WordAt(&rx[4 + 2 * i]);
  }
  return kind;
}

void StoreHardwareInfo(const ReplyBytes& rx, SensorIdentity& sensor) {
  for (std::size_t i = 0; i < sensor.InfoWords.size(); ++i) {
    sensor.InfoWords[i] = WordAt(&rx[4 + 2 * i]);
  }
  sensor.InfoKind = sensor.InfoWords[0];
  sensor.PixelCount = sensor.InfoWords[4];
  sensor.CalibDataSize = sensor.InfoWords[5];
  sensor.HardwareSubVersion = sensor.InfoWords[8];
  sensor.ModelCode = sensor.InfoWords[9];
  sensor.VideoResolution = sensor.InfoWords[10];
}

}  // namespace kvor::wire
