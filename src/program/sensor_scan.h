// Looking for sensors: each port given is tried at each baud rate, the saved one first, with the
// connect sequence's dummy frame, echo check and firmware read (and, for a sensor of this
// program's family, its hardware information), and what answered is listed. A port that cannot
// be opened (another program holds it) is skipped and says why; nothing is written to it.
//
// Plain values in, a list out: the tool's scan and the connection dialog's search share it. The
// caller closes the port it talks on first; every port tried is closed afterwards, and the
// link's port, rate and firmware text are as they were.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"

namespace kvor::program {

struct ScanTarget {
  int port = 0;          // the number the serial layer opens (routed or named by the caller)
  std::string name;      // how the operator names it: "COM3", "/dev/ttyUSB0", "tcp://host:4001"
  std::string device;    // what the number opens, for the list ("" when the name says it)
  bool network = false;  // a device server: one try, its serial speed is the server's own
};

struct ScanPlan {
  std::vector<ScanTarget> targets;
  int firstBaudIndex = 1;  // tried first (the saved rate); then the others, slowest first
  // Each try waits as long as an answer takes at the rate tried (QuickWaitAt), not the whole
  // reply time-out: where nothing answers, that is what a search costs.
  bool quickTries = false;
};

struct FoundSensor {
  ScanTarget target;
  int baudIndex = 0;     // the rate it answered at (for a device server: the one asked)
  std::string family;    // "K-VOR-MZ" (the firmware text's first word)
  std::string firmware;  // the firmware text
  bool ours = false;     // of this program's family: model and sub-version were read
  int modelCode = 0;
  int subVersion = 0;
  std::string model;  // the model table's name for it, empty when it has none
};

struct SkippedPort {
  ScanTarget target;
  std::string why;  // "busy, another program holds it", "went away", ...
};

struct ScanResult {
  std::vector<FoundSensor> found;
  std::vector<SkippedPort> skipped;
  bool cancelled = false;
};

// Before each try: the port and rate about to be tried, and how many tries of all there are.
struct ScanStep {
  const ScanTarget& target;
  int baudIndex;
  int done;
  int total;
};
// False stops the search (cancel); what was found so far is kept.
using ScanProgress = std::function<bool(const ScanStep&)>;

// The rates tried on a serial port, in order: `first`, then the others from 9600 up.
std::vector<int> ScanBaudOrder(int first);

// How long a quick try waits for each answer at the rate of `baudIndex` (a device server's line:
// the rate asked): twice the line time of a request and its reply, 72 bytes of 10 bits, and
// 0.1 s for the sensor's answer time, a USB adapter's latency timer and the PC's own delays:
// 0.25 s at 9600 baud, 0.11 s at 115200.
double QuickWaitAt(int baudIndex);

ScanResult ScanForSensors(app::App& app, const ScanPlan& plan, const ScanProgress& progress = {});

// The family a firmware text names: its first word, as far as the first '-' or blank after
// "K-VOR-" ("K-VOR-MZ" of "K-VOR-MZ-V3.18 ...").
std::string FamilyOfFirmware(std::string_view firmware);
// The model table's lines for a sensor, joined by blanks; empty when the table has none.
std::string ModelName(const wire::SensorIdentity& sensor);

}  // namespace kvor::program
