#include "calib/xflash.h"

#include "app/wait.h"
#include "calib/calib_info.h"
#include "com232/request.h"
#include "wire/frame.h"

namespace kvor::calib {

int ReadCalibInfo(app::App& app) {
  const int port = app.Link.ComPort;
  app::ShowOnStatusLine(app, "XF-read PAGE1 ...");
  com232::SendRequest(app, port,
                      {.code = wire::cmd::kReadCalibInfo, .argument = kInfoBlockAddress});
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
