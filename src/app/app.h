// All process-wide state of the program, owned by one App. Operations are free functions taking
// App&; tests build as many Apps as they like.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/awaited.h"
#include "app/event_pump.h"
#include "app/line_trace.h"
#include "app/serial_port.h"
#include "app/ui.h"
#include "wire/frame.h"
#include "wire/measurement.h"
#include "wire/parameter_set.h"
#include "wire/reply_framer.h"
#include "wire/reply_queue.h"
#include "wire/sensor_identity.h"
#include "wire/sensor_profile.h"
#include "wire/threshold_lines.h"

namespace kvor::app {

inline constexpr double kReplyTimeout = 1.5;  // seconds; bounds every wait for the sensor
inline constexpr std::size_t kStatusTextMax = 72;

// What was running when the link went: what is taken up again once it is back (a recording is
// not: it stays ended with what it has written; an X-FLASH write is not either, and what it left
// to do is said again).
enum class Interrupted : std::uint8_t { Nothing, RunMode, VideoMode, Recording, XFlashWrite };

// Watching a lost port or connection for it to come back (program/reconnect).
struct ReconnectWatch {
  bool watching = false;  // on from the loss until it is back, or the operator takes over
  bool away = false;      // serial: the device was missing from the list since the last try
  int tries = 0;          // connect sequences (TCP/IP: connections) tried since it was away
  int wait = 0;           // looks to let pass before the next try
  // The operator took over (Stop, CONNECT) from a watch: none starts again until a port opens.
  bool declined = false;
};

struct LinkState {
  int ComPort = 1;    // 1..255
  int BaudIndex = 1;  // 0..4 = 9600..115200; anything else opens at 19200
  int CommType = 0;   // 0 RS-232, 1 TCP/IP
  int SavedComPort = 1;
  int SavedBaudIndex = 1;
  int SavedCommType = 0;
  std::string IpAddress;    // up to 256 characters
  std::string TcpPortText;  // up to 32 characters
  int TcpPort = 0;
  std::string SavedIpAddress;
  std::string SavedTcpPortText;
  // Numbers the port picker gave to devices the fixed numbering has none for: number -> the
  // device it opens (com232/port_names).
  std::map<int, std::string> GivenPorts;
  // The port numbers routed to a serial device server when they were last opened.
  std::set<int> NetworkPorts;
  // The device the program's port number named when it was last opened (empty for a device
  // server): what a reconnect waits for, whatever the number names meanwhile.
  std::string OpenedDevice;
  // A connect was tried from the dialog since it opened (the open port may then differ from the
  // saved one).
  bool DialogTried = false;
  // DISCARD was pressed while a search ran: the dialog is discarded once the search has stopped.
  bool DiscardAfterSearch = false;
  // A lost port or connection is watched for and connected again by itself (the settings file's
  // switch; on unless it says off).
  bool AutoReconnect = true;
  ReconnectWatch Watch;
  // Set by the loop that a lost port ended; taken up by the reconnect, cleared when the operator
  // takes over or starts a loop.
  Interrupted LostDuring = Interrupted::Nothing;
};

enum class TransferTarget : int { Ram = 1, Eeprom = 2, File = 3 };

// The banner's look (gui/branding): its logo, colours and company texts.
enum class Brand : std::uint8_t { Plain = 0, Tarnwell = 2, Velk = 3 };

// What StopFlag holds: whether a long operation may go on. Stopped ends every loop at its next
// pass; how an operation ended is its result (app/result.h), not the flag.
enum class StopState : std::uint8_t {
  Running = 0,
  Stopped = 1,  // the operator, a time-out, the window closing, another operation, the end
};

// The request a long operation (run mode, a video block) has on the line while the callbacks that
// run inside its wait may start exchanges of their own.
struct PendingRequest {
  int code = 0;               // 0: nothing pending
  double since = 0.0;         // Timer() when it was written
  std::uint32_t replies = 0;  // RepliesReceived when it was written
  int rawBytes = 0;           // a raw reply of this many bytes, read with the handler off
  bool takenOver = false;     // another operation waited for the raw reply and took the line
};

// The exchange on the line (com232): one request outstanding at a time. The receive handler is
// the only writer of RxBuffer; ReplyCode and FrameReady are its report of the last reply handed
// over, written in com232/receive.cpp alone: by the handler, and by the few calls there that say
// why (an operation forgets what came before, a request goes out, a frame has been looked at, a
// callback inside run mode re-arms it). FrameData holds the words of the last frame, sent or
// received: the handler decodes each reply into it, a request that carries a parameter record
// encodes it there first (and a zero payload clears it), the echo check keeps the echo's first
// two words there, and a request with the current payload sends what it holds, as the sensor has
// always been sent. Operations read their reply from the exchange's value (com232::Exchanged).
struct LineState {
  // Recorder frames the sensor sends on its own that may wait for the recorder's next look:
  // some three seconds of frames back to back at 115200 baud.
  static constexpr std::size_t kRecorderQueueFrames = 1024;
  // Replies that came together in one read; more than a few is a line full of junk.
  static constexpr std::size_t kInboxFrames = 32;

  wire::ByteBuffer TxBuffer{};
  wire::ByteBuffer RxBuffer{};
  // How long a wait for the sensor lasts: the reply time-out, shorter only while a search for
  // sensors tries a port (app/wait.h: ShorterWaits).
  double ReplyWait = kReplyTimeout;
  wire::FrameWords FrameData{};
  int ReplyCode = 0;
  int FrameReady = 0;
  std::uint32_t RepliesReceived = 0;  // reply frames the receive handler has handed over
  double ReplyTakenAt = 0.0;          // Timer() when the reply handed over last was complete
  PendingRequest Pending;
  // The bytes the receive handler has taken off the line and not yet framed, and how many more
  // it is waiting for before it looks again.
  wire::ReplyFramer Framer;
  int NotifyCount = 36;
  double FramerGrewAt = 0.0;  // Timer() when the handler last took bytes off the line
  // Whole replies framed in one read and not yet handed over: the handler hands them over one
  // at a time and stops at the one the wait in progress (Awaiting) waits for, so that a reply
  // that came glued to another is seen by its operation, not overwritten by the other.
  wire::ReplyQueue<kInboxFrames> Inbox;
  std::optional<Awaited> Awaiting;
  // The code of the frames the sensor sends on its own (external-trigger recording); 0 while
  // every frame answers a request. While it is set, its frames wait in RecorderFrames for the
  // recorder, and every other reply goes to the operation that asked for it.
  std::uint16_t StreamCode = 0;
  wire::ReplyQueue<kRecorderQueueFrames> RecorderFrames;
};

// What the live displays show (live): the last frame, the threshold lines, the scales of the set
// last shown and the last video line.
struct LiveState {
  wire::MeasurementRecord Measurement;
  bool ValuesStale = false;    // the live displays show values from before a lost link
  wire::ThresholdLines Lines;  // written only as a whole, from wire::LinesOf
  // Micrometres per pixel and offset of the set last shown on the panels.
  double UmScale = 100.0;
  double UmOffset = 100000.0;
  // Evaluation-window and display limits of the connected model.
  int EvalPixelMin = 1;
  int EvalPixelMax = 1024;
  int RangeMaxMm = 2048;
  int RangeMinMm = 0;
  // The last video line (256 samples), and whether a whole one has been read since start (what
  // the exports have to show).
  std::array<std::uint16_t, wire::kLinePoints> VideoLine{};
  bool VideoLineRead = false;
  // The last line read whole: a cycle cut short leaves blocks of two lines in VideoLine, the
  // exports keep to this one.
  std::array<std::uint16_t, wire::kLinePoints> WholeVideoLine{};
  std::array<double, wire::kLinePoints> SampleIndexAxis{};
  std::array<double, wire::kLinePoints> VideoXPositions{};
};

// The roll graph (live): its range, working tolerances and history.
struct RollGraphState {
  // The range the layout-B roll graph works with (copied when a layout-B set is shown); a span
  // of 0 or less: none is known.
  std::int32_t RollRangeStartUm = 0;
  std::int32_t RollRangeSpanUm = 0;
  // The layout-B roll graph's working tolerances, micrometres (recomputed on every frame).
  std::int32_t UpperToleranceUm = 0;
  std::int32_t LowerToleranceUm = 0;
  // The history: 100 samples of 6 traces, and how many of them were measured (the newest ones;
  // at most 100).
  std::array<double, 600> RollHistory{};
  int RollSamples = 0;
};

// Calibration (calib): the information block, the measuring range it gives, the linearisation
// table and the service mode.
struct CalibState {
  // Calibration information block as read from the sensor's X-FLASH (or a calibration file), and
  // the measuring range it gives, in micrometres.
  std::array<std::uint16_t, 15> CalibInfo{};
  std::int32_t CalibRangeStartUm = 0;
  std::int32_t CalibRangeSpanUm = 0;
  // The linearisation table: replaced only by a calibration file read whole.
  std::array<std::uint16_t, 2048> CalibrationWords{};
  bool CalibrationLoaded = false;  // a calibration file has filled the table
  bool CalibServiceMode = false;
  // The sampling interval that opens the X-FLASH read button on the calibration panel, when the
  // settings file names one (a service engineer's setting; none by default).
  std::optional<int> ServiceValue;
};

// The program's own name, version and branding (program).
struct AboutState {
  std::string VersionText;
  std::string BuildText;
  std::string AppName;
  Brand Branding = Brand::Tarnwell;
};

// Where the program's files are and go (program, recorder).
struct FileState {
  std::filesystem::path ProgramDir;
  // Where the default recorder and parameter files go: ProgramDir while it is writable, else the
  // user's documents folder (program/file_homes).
  std::filesystem::path DocumentsDir;
  std::filesystem::path SettingsPath;
  // The folders whose COMn links name serial ports: ports/ beside the program, and once installed
  // the user's own ports folder too (program/file_homes).
  std::vector<std::filesystem::path> PortLinkDirs;
  std::filesystem::path RecordPath;
  // The bytes the running (or last) recording has written to RecordPath so far.
  std::uintmax_t RecordedBytes = 0;
  // The trace of the line the command line asks for (--trace FILE); empty: none asked for there.
  std::filesystem::path TracePath;
  // The settings file's trace of the line (a service engineer's setting, written back as read):
  // a file name, relative to DocumentsDir unless absolute; none or empty: no trace.
  std::optional<std::string> TraceSetting;
};

// The recording in progress or the last one made (recorder): when it started and when the reply
// of each row was taken, so that a CSV made from it carries the times that happened.
struct RecordingState {
  std::filesystem::path Path;  // the file it wrote; empty until a recording ended
  std::uintmax_t Bytes = 0;    // that file's size when the recording ended
  // The moment its header was written (the start the header names, to the second), by Timer()
  // and by the PC's clock.
  double StartTimer = 0.0;
  std::chrono::system_clock::time_point StartWall{};
  std::vector<double> SampleSeconds;  // one per row written: seconds from the start to its reply
};

struct App {
  App(gui::Ui& ui, com232::SerialPorts& ports, EventPump& pump)
      : ui(ui), ports(ports), pump(pump) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  gui::Ui& ui;
  com232::SerialPorts& ports;
  EventPump& pump;

  LinkState Link;
  // Reopens the port after its device went away and came back (an adapter plugged in again) and
  // identifies the sensor anew; true when a sensor of ours answers. Set by the program, which
  // owns the connect sequence; Run and Video call it when they find the port lost.
  std::function<bool(App&)> Reconnect;
  // Starts watching the lost port for it to come back (program/reconnect); called where the loss
  // is shown, before the words are chosen, when the settings allow it.
  std::function<void(App&)> WatchLostPort;

  // What every area reads and writes: which long operations run and what ends them, the status
  // text, and what is known of the sensor and its parameters.
  StopState StopFlag = StopState::Stopped;
  std::uint8_t Activities = 0;  // the long operations running (app/activity.h), one bit each
  // Callbacks and connect sequences under way: what the program does by itself from a timer
  // (reconnecting) waits until none is, so it never runs inside another one's wait or popup.
  int Nesting = 0;
  std::string StatusText;
  wire::SensorIdentity Sensor;
  // What follows from it, made once by the connect sequence (program/identification): every
  // decision that differs between sensors reads it.
  wire::SensorProfile Profile;
  std::string FirmwareText;  // the sensor's type and firmware text, at most 72 characters
  wire::ParameterState Params;
  // What the sensor holds as far as the program knows: each record of the active set as the
  // panels read it when it was last got from or sent to the sensor (params/panel_binding marks
  // the controls that differ from it).
  struct SensorHeld {
    wire::ParameterSet set;
    std::array<bool, 2> known{};  // para0, para1
  } Held;
  TransferTarget Target = TransferTarget::Ram;

  // Each area's own state.
  LineState Line;
  // The trace of the line, while one was asked for (program/line_trace_file): com232 records
  // every frame written and taken into it.
  std::unique_ptr<LineTrace> Trace;
  LiveState Live;
  RollGraphState Roll;
  CalibState Calib;
  AboutState About;
  FileState Files;
  RecordingState Recording;
};

// Counts as a callback under way for its lifetime (App::Nesting).
class Nested {
 public:
  explicit Nested(App& app) : app_(app) { ++app_.Nesting; }
  ~Nested() { --app_.Nesting; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  App& app_;
};

// Sets StatusText, cut to its 72 characters.
void SetStatusText(App& app, std::string_view text);
// StatusText on the status line.
void ShowStatus(App& app);
// StatusText on the status line and in the connection dialog's status field.
void ShowLinkStatus(App& app);
// A text on the status line only; StatusText keeps its value.
void ShowOnStatusLine(App& app, std::string_view text);
// Fades the live displays (the link was lost) or shows them current again (a good frame came).
void ShowValuesStale(App& app, bool stale);

}  // namespace kvor::app
