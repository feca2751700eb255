#include "com232/request.h"

#include "wire/parameter_words.h"

namespace kvor::com232 {

bool WriteFrame(app::App& app, int port) {
  const int length = static_cast<int>(wire::kFrameBytes);
  return app.ports.Write(port, app.TxBuffer.data(), length) == length;
}

bool SendRequest(app::App& app, int port, const Request& request) {
  app.Params.CommandWord = request.code;
  app.Params.ArgumentWord = request.argument;
  switch (request.payload) {
    case Payload::Current:
    case Payload::Words:
      break;
    case Payload::Para0:
    case Payload::Para1:
      wire::EncodeParameterWords(app.Params, app.Sensor, request.payload == Payload::Para0 ? 0 : 1,
                                 app.FrameData, app.Lines);
      break;
    case Payload::Zero:
      app.FrameData.fill(0);
      break;
  }
  const wire::FrameWords& data = request.payload == Payload::Words && request.words != nullptr
                                     ? *request.words
                                     : app.FrameData;
  wire::BuildCommandFrame(request.code, request.argument, data, app.TxBuffer);
  if (request.flush != Flush::None) {
    app.ports.FlushIn(port);
    if (request.flush == Flush::Both) app.ports.FlushOut(port);
  }
  app.ReplyCode = wire::reply::kNone;
  return WriteFrame(app, port);
}

}  // namespace kvor::com232
