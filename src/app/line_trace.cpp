#include "app/line_trace.h"

#include <cmath>
#include <utility>

namespace kvor::app {

namespace {

// Lines gather up to this much, or for this long, before they go to the sink.
constexpr std::size_t kFlushBytes = 32 * 1024;
constexpr double kFlushSeconds = 0.25;
// Room for the lines of a busy quarter second, so that recording costs no allocation.
constexpr std::size_t kReserveBytes = kFlushBytes + 16 * 1024;

constexpr char kHex[] = "0123456789ABCDEF";

std::string_view NameOf(LineTrace::Direction direction) {
  switch (direction) {
    case LineTrace::Direction::Sent:
      return "TX";
    case LineTrace::Direction::Received:
      return "RX";
    case LineTrace::Direction::ReceivedRaw:
      return "RX-RAW";
    case LineTrace::Direction::Dropped:
      return "RX-DROP";
  }
  return "?";
}

// A whole number, without a sign.
void AppendWhole(std::string& out, unsigned long long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < static_cast<int>(sizeof digits));
  while (n > 0) out += digits[--n];
}

// Seconds with six decimals ("12.034567"); a time before the start counts as 0.
void AppendSeconds(std::string& out, double seconds) {
  const double micros = std::round((seconds > 0.0 ? seconds : 0.0) * 1e6);
  const auto total = static_cast<unsigned long long>(micros);
  AppendWhole(out, total / 1000000);
  out += '.';
  const unsigned long long fraction = total % 1000000;
  for (unsigned long long scale = 100000; scale > 0; scale /= 10) {
    out += static_cast<char>('0' + fraction / scale % 10);
  }
}

}  // namespace

LineTrace::LineTrace(Sink sink, double start)
    : sink_(std::move(sink)), start_(start), lastFlush_(start) {
  pending_.reserve(kReserveBytes);
}

LineTrace::~LineTrace() {
  Flush();
}

void LineTrace::Record(double at, int port, Direction direction, const std::uint8_t* bytes,
                       std::size_t count) {
  if (failure_) return;
  AppendSeconds(pending_, at - start_);
  pending_ += " COM";
  AppendWhole(pending_, static_cast<unsigned long long>(port < 0 ? 0 : port));
  pending_ += ' ';
  pending_ += NameOf(direction);
  for (std::size_t i = 0; i < count; ++i) {
    pending_ += ' ';
    pending_ += kHex[bytes[i] >> 4];
    pending_ += kHex[bytes[i] & 0x0F];
  }
  pending_ += '\n';
}

void LineTrace::RequestWritten(double now) {
  if (pending_.empty()) return;
  if (pending_.size() >= kFlushBytes || now - lastFlush_ >= kFlushSeconds) {
    lastFlush_ = now;
    Flush();
  }
}

void LineTrace::Flush() {
  if (failure_ || pending_.empty()) return;
  failure_ = sink_(pending_);
  pending_.clear();
}

}  // namespace kvor::app
