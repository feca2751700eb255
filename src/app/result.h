// How an exchange with the sensor ended, or an operation made of exchanges and files: the one
// result type of the link and of the operations on it, carrying what the operator has to be told.
// The texts are the ones the status line shows; an operation shows them itself and hands them on
// in the result, so that its caller (the tool, a sequence of steps) says the same without reading
// them back from the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace kvor::app {

struct Result {
  enum class Kind : std::uint8_t {
    Answered,   // the sensor answered as asked; for an operation, it did all it was to do
    TimedOut,   // no answer within the reply time-out
    LineGone,   // the port went away or is not open: nothing can come
    Refused,    // an answer, but not the one asked for, or nothing could be done (`reason`)
    FileError,  // a file could not be read or written (`path`; `reason`: the system's words)
    Stopped,    // the operator, or another operation, ended it
  };

  Kind kind = Kind::Answered;
  std::string reason;
  std::filesystem::path path;
  int portCode = 0;  // LineGone: the port's negative code (app/serial_port.h), when known

  bool ok() const { return kind == Kind::Answered; }

  static Result Answered() { return {}; }
  static Result TimedOut(std::string reason = {}) { return Of(Kind::TimedOut, std::move(reason)); }
  static Result LineGone(int portCode, std::string reason = {}) {
    Result r = Of(Kind::LineGone, std::move(reason));
    r.portCode = portCode;
    return r;
  }
  static Result Refused(std::string reason) { return Of(Kind::Refused, std::move(reason)); }
  static Result FileError(std::filesystem::path path, std::string reason) {
    Result r = Of(Kind::FileError, std::move(reason));
    r.path = std::move(path);
    return r;
  }
  static Result Stopped(std::string reason = {}) { return Of(Kind::Stopped, std::move(reason)); }

 private:
  static Result Of(Kind kind, std::string reason) {
    Result r;
    r.kind = kind;
    r.reason = std::move(reason);
    return r;
  }
};

}  // namespace kvor::app
