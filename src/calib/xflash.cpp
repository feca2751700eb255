#include "calib/xflash.h"

#include "app/wait.h"
#include "com232/link_check.h"
#include "wire/frame.h"

namespace kvor::calib {

std::int32_t InfoValue(const std::array<std::uint16_t, 15>& info, int lowWord) {
  const std::uint32_t v = static_cast<std::uint32_t>(info[lowWord]) |
                          (static_cast<std::uint32_t>(info[lowWord + 1]) << 16);
  return static_cast<std::int32_t>(v);
}

int ReadCalibInfo(app::App& app) {
  const int port = app.Link.ComPort;
  app::ShowOnStatusLine(app, "XF-read PAGE1 ...");
  app.ports.FlushIn(port);
  app.ports.FlushOut(port);
  app.Params.CommandWord = wire::cmd::kReadCalibInfo;
  app.Params.ArgumentWord = kInfoBlockAddress;
  wire::BuildCommandFrame(wire::cmd::kReadCalibInfo, kInfoBlockAddress, app.FrameData,
                          app.TxBuffer);
  app.ReplyCode = 0;
  com232::WriteFrame(app, port);
  if (!app::WaitForReply(app, app::Awaited::GenericReply())) {
    app::ShowOnStatusLine(app, "Timeout-RS-232...");
    return 0;
  }
  app::ShowOnStatusLine(app, "XF-read PAGE1 ... OK!");
  for (int i = 0; i < 15; ++i) app.CalibInfo[i] = app.FrameData[i];
  if (app.CalibInfo[0] > kInvalidInfoWord0) {
    app::ShowOnStatusLine(app, "Error-read-calib-info");
    return -1;
  }
  return 1;
}

}  // namespace kvor::calib
