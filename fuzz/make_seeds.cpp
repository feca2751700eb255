// Writes the fuzz targets' starting inputs, made by the program itself:
//   receive/         the replies of the simulated sensor (layouts A, B and C, a sensor of another
//                    family, one too old) to the receive target's session, recorded as chunks;
//                    each is replayed through the target's own run and must take the same path
//   settings_file/   settings files the program writes (no sensor, sensors A/B/C, a long and
//                    awkward history) and one edited by hand
//   parameter_file/  parameter files the program writes for each layout and for none
//   calib_file/      calibration files of both forms
//   recorder_file/   recorder files as the recorder writes them: each RS-232 mode, both header
//                    forms, a row cut off, an interval below a millisecond and one far too long
//   arguments/       kvor-mz-cli command lines, zero-separated: every command with its options,
//                    each kind of port, TCP addresses by name, IPv4 and IPv6
// Usage: kvor-fuzz-seeds <folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "gui/ring_items.h"
#include "params/parameter_file.h"
#include "program/app_settings.h"
#include "program/lifecycle.h"
#include "recorder/recorder_file.h"
#include "sim/sensor_model.h"
#include "support/fake_ui.h"
#include "support/fuzz_app.h"
#include "support/session.h"

namespace kvor::fuzz {
namespace {

namespace fs = std::filesystem;

// The simulated sensor at the far end of the line, keeping what arrives in each pass as a chunk
// of the receive target's input (a pass delivers at most 255 bytes; the rest waits for the next).
class SensorLine : public Line {
 public:
  SensorLine(sim::SensorModel& sensor, std::vector<std::uint8_t>& out)
      : sensor_(sensor), out_(out) {}

  void Arrive(double now, int baud, std::vector<std::uint8_t>& bytes) override {
    sensor_.TakeDue(now, baud, pending_);
    const std::size_t n = std::min<std::size_t>(pending_.size(), 255);
    out_.push_back(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), pending_.begin(), pending_.begin() + static_cast<long>(n));
    bytes.insert(bytes.end(), pending_.begin(), pending_.begin() + static_cast<long>(n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(n));
  }
  void Sent(const std::uint8_t* data, int count, double now, int baud) override {
    sensor_.Receive(data, static_cast<std::size_t>(count), now, baud);
  }
  bool Quiet() const override { return false; }

 private:
  sim::SensorModel& sensor_;
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> pending_;
};

void Write(const fs::path& file, std::span<const std::uint8_t> bytes) {
  fs::create_directories(file.parent_path());
  PutFile(file, bytes);
}

void Write(const fs::path& file, std::string_view text) {
  Write(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A program on the simulated sensor `id`, recording what arrives into `recorded`.
struct SimProgram {
  SimProgram(sim::Identity id, std::vector<std::uint8_t>& recorded)
      : sensor(std::move(id)), line(sensor, recorded) {}

  sim::SensorModel sensor;
  SensorLine line;
  FuzzApp f{line};
  app::App& app = f.app;
  test::FakeUi& ui = f.ui;
};

sim::Identity Sensor(std::uint16_t model, std::uint16_t subVersion) {
  sim::Identity id;
  id.modelCode = model;
  id.subVersion = subVersion;
  if (model >= 20001) {
    id.infoKind = 4;
    id.pixelCount = 512;
  }
  return id;
}

// Records the sensor's replies to the start and `actions`, then replays them through the
// target's run: the status line must show the same texts, or the seed would start the fuzzer
// somewhere else than it says.
std::vector<std::uint8_t> RecordSession(const sim::Identity& id, std::span<const Action> actions) {
  std::vector<std::uint8_t> recorded;
  SimProgram sim(id, recorded);
  StartProgram(sim.app);
  for (Action action : actions) {
    recorded.push_back(static_cast<std::uint8_t>(action));
    RunAction(sim.app, action);
  }

  InputReader input(recorded.data(), recorded.size());
  InputLine replayLine(input);
  FuzzApp replay(replayLine);
  RunSession(replay, input);
  if (replay.ui.StatusHistory() != sim.ui.StatusHistory()) {
    const auto& a = sim.ui.StatusHistory();
    const auto& b = replay.ui.StatusHistory();
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      std::fprintf(stderr, "%-50s | %s\n", i < a.size() ? a[i].c_str() : "",
                   i < b.size() ? b[i].c_str() : "");
    }
    Fail("the replay of the session with model " + std::to_string(id.modelCode) +
         " took another path than the sensor's");
  }
  return recorded;
}

void ReceiveSeeds(const fs::path& dir) {
  std::vector<Action> all;
  for (int a = 0; a < static_cast<int>(Action::kCount); ++a) all.push_back(static_cast<Action>(a));
  Write(dir / "layout_a.bin", RecordSession(Sensor(37, 317), all));
  Write(dir / "layout_b.bin", RecordSession(Sensor(37, 318), all));
  Write(dir / "layout_c.bin", RecordSession(Sensor(20060, 316), all));
  sim::Identity other = Sensor(37, 317);
  other.firmwareText = "K-VOR-PQ-12 Firmware V2.01 SIM";
  Write(dir / "other_family.bin", RecordSession(other, {}));
  Write(dir / "too_old.bin", RecordSession(Sensor(37, 309), {}));
}

// The framer's seeds: what the simulated sensor sent in a whole session, framed in each mode (the
// first byte picks it).
void ReplyFramerSeeds(const fs::path& dir) {
  std::vector<Action> all;
  for (int a = 0; a < static_cast<int>(Action::kCount); ++a) all.push_back(static_cast<Action>(a));
  for (const std::uint8_t mode : {0, 1}) {
    std::vector<std::uint8_t> seed{mode};
    const std::vector<std::uint8_t> session = RecordSession(Sensor(37, 318), all);
    seed.insert(seed.end(), session.begin(), session.end());
    Write(dir / (mode == 0 ? "replies.bin" : "stream.bin"), seed);
  }
}

// The settings file a program writes on close after starting on the simulated sensor `id`.
std::vector<std::uint8_t> SettingsAfterStart(const sim::Identity& id,
                                             std::span<const std::string> history) {
  std::vector<std::uint8_t> ignored;
  SimProgram sim(id, ignored);
  StartProgram(sim.app);
  for (const std::string& entry : history) {
    sim.ui.AddItem(gui::Ctl::ConnectIpAddress, entry, sim.ui.ItemCount(gui::Ctl::ConnectIpAddress));
  }
  const fs::path file = ScratchDir() / "seed.ini";
  if (!program::WriteSettingsFile(sim.app, file)) Fail("cannot write a settings file");
  return FileBytes(file);
}

constexpr std::string_view kHandEdited =
    "\xEF\xBB\xBF; settings edited by hand\n"
    "[connection]\n"
    "  com port =  7  \n"
    "Baudrate=+4\r"
    "IP History 0 Line1 = \"10.0.0.1\\x41\\\"quoted\\\\\"\n"
    "IP History 0 Line2 = \"continued\"\n"
    "IP History 1 = plain value\n"
    "IP History 2 =\n"
    "[APPLICATION]\r\n"
    "Panel max = 1\r\n"
    "[HardwareInfo]\n"
    "Hardware-Type = 65539\n"
    "[PARA0-KX]\n"
    "Power = 65540\n"
    "Integration-Time = -1\n"
    "[PARA1-KX]\n"
    "um-Slope = 2147483647\n"
    "um-Offset = -2147483648\n"
    "[CONNECTION]\n"
    "COM Port = 9\n";

void SettingsSeeds(const fs::path& dir) {
  {
    QuietApp quiet;
    FuzzApp& f = quiet.f;
    gui::InitRingItems(f.ui);
    program::LoadDefaults(f.app);
    const fs::path file = dir / "first_start.ini";
    fs::create_directories(dir);
    if (!program::WriteSettingsFile(f.app, file)) Fail("cannot write a settings file");
  }
  Write(dir / "layout_a.ini", SettingsAfterStart(Sensor(37, 317), {}));
  Write(dir / "layout_b.ini", SettingsAfterStart(Sensor(37, 318), {}));
  Write(dir / "layout_c.ini", SettingsAfterStart(Sensor(20060, 316), {}));
  std::vector<std::string> history(12, "192.168.0.7");
  history[1] = std::string(120, '7');
  history[2] = "a \"quoted\" \\ entry\twith\ncontrol\x01 bytes";
  Write(dir / "long_history.ini", SettingsAfterStart(Sensor(37, 317), history));
  Write(dir / "hand_edited.ini", kHandEdited);
}

void ParameterSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  const struct {
    std::uint16_t model, subVersion;
    const char* name;
  } kSensors[] = {
      {37, 317, "layout_a.ini"}, {37, 318, "layout_b.ini"}, {20060, 316, "layout_c.ini"}};
  for (const auto& s : kSensors) {
    std::vector<std::uint8_t> ignored;
    SimProgram sim(Sensor(s.model, s.subVersion), ignored);
    StartProgram(sim.app);
    if (!params::WriteParameterFile(sim.app.Params, sim.app.Profile.fileLayout, dir / s.name)) {
      Fail("cannot write a parameter file");
    }
  }
  if (!params::WriteParameterFile(wire::ParameterState{}, std::nullopt, dir / "no_sensor.ini")) {
    Fail("cannot write a parameter file");
  }
}

// Calibration files of both forms, as the factory writes them, and one that declares more values
// than it has.
void CalibSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  auto values = [](int count, int first, int step) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += std::to_string(first + i * step) + (i % 8 == 7 ? "\r\n" : " ");
    return text;
  };
  auto sectioned = [&](int declared, int given) {
    return "[HEADER]\r\nINFO0\t1\r\nINFO1\t2\r\nSPAN\t50000\r\nSTART\t20000\r\nINFO2\t0\r\n"
           "COUNT\t" +
           std::to_string(declared) + "\r\n[XFLASH]\r\n" + values(given, 100, 7);
  };
  Write(dir / "bare_list.dat", values(2048, -1000, 1));
  Write(dir / "sections_1024.dat", sectioned(1024, 1024));
  Write(dir / "sections_2048.dat", sectioned(2048, 2048));
  Write(dir / "too_few.dat", sectioned(1024, 1000));
}

// Recorder files written by the recorder's own pieces.
void RecorderSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  wire::MeasurementRecord row;
  row.MeasuredValue = 512;
  row.LeftEdge = 400;
  row.RightEdge = 624;
  row.EdgeCount = 2;
  row.MeasuredValueUm = -123456;
  const struct {
    int mode;
    bool range;
    double interval;
    const char* name;
  } kFiles[] = {{0, false, 0.5, "polled.dat"},           {1, false, 0.0, "external_trigger.dat"},
                {2, true, 0.05, "continuous_range.dat"}, {3, false, 1.0, "three_titles.dat"},
                {0, false, 0.0001, "fine.dat"},          {0, true, 99999.0, "long.dat"}};
  for (const auto& f : kFiles) {
    recorder::HeaderValues v;
    v.date = "12-31-2026";
    v.time = "23:59:59";
    v.interval = f.interval;
    v.samples = 3;
    v.offsetUm = -32768;
    v.rangeInsteadOfSlope = f.range;
    v.slopeOrRange = 1.0214844F;
    v.mode = f.mode;
    std::string text;
    for (const std::string& piece : recorder::HeaderText(v).pieces) text += piece;
    for (int i = 0; i < 3; ++i) text += recorder::RowText(row);
    Write(dir / f.name, text + "1\t2");  // and a row cut off by the end of the recording
  }
}

// Command lines as zero-separated arguments.
void ArgumentSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  const std::vector<std::vector<std::string>> kLines = {
      {"identify", "--port", "COM3", "--json"},
      {"get", "--port", "tcp://127.0.0.1:4001", "--eeprom", "-o", "p.ini"},
      {"send", "p.ini", "--port", "/dev/ttyUSB0", "--baud", "115200"},
      {"run", "--port", "tcp://[::1]:4001", "--count", "10", "--seconds", "2.5"},
      {"video", "--port", "tcp://sensor-7.lan:4001", "--count", "2"},
      {"record", "--port", "COM1", "--interval", "0.01", "--samples", "32000", "-o", "r.csv",
       "--csv"},
      {"record-csv", "RECORD.DAT", "-o", "RECORD.csv"},
      {"flash-write", "XF.DAT", "--port", "COM255", "--info", "--table"},
      {"flash-read", "--port", "COM1", "--json"},
      {"baud", "57600", "--port", "COM2", "--baud", "19200"},
      {"--help"},
      {"send", "--help"},
  };
  int n = 0;
  for (const auto& line : kLines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) text += '\0';
      text += line[i];
    }
    Write(dir / ("line" + std::to_string(n++)), text);
  }
}

}  // namespace
}  // namespace kvor::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  kvor::fuzz::ReceiveSeeds(out / "receive");
  kvor::fuzz::ReplyFramerSeeds(out / "reply_framer");
  kvor::fuzz::SettingsSeeds(out / "settings_file");
  kvor::fuzz::ParameterSeeds(out / "parameter_file");
  kvor::fuzz::CalibSeeds(out / "calib_file");
  kvor::fuzz::RecorderSeeds(out / "recorder_file");
  kvor::fuzz::ArgumentSeeds(out / "arguments");
  return 0;
}
