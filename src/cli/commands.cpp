/*
 * Runs one sub-command and turns its outcome into an exit code. RunCommand is the entry: it routes
 * popups into a Context, runs record-csv and ports without connecting, starts the optional line
 * trace, and passes what is left, apart from scan, to RunSensorCommand. That connects first and
 * then picks the command by name. The commands share the App: Connect leaves the profile, the
 * parameters and the calibration block there, and the commands read and change them in place.
 * Results go to the output stream, messages to the error stream through Fail, whose code travels
 * back up as the return value.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "calib/calib_file.h"
#include "calib/calib_info.h"
#include "calib/xflash.h"
#include "cli/command_context.h"
#include "cli/diff_command.h"
#include "cli/frame_text.h"
#include "cli/json_text.h"
#include "cli/port_commands.h"
#include "com232/baud_change.h"
#include "com232/exchange.h"
#include "com232/link_check.h"
#include "com232/port_setup.h"
#include "live/video_mode.h"
#include "params/parameter_file.h"
#include "params/transfer.h"
#include "program/identification.h"
#include "program/line_trace_file.h"
#include "program/sensor_scan.h"
#include "recorder/recorder.h"
#include "recorder/recorder_csv.h"
#include "recorder/recorder_file.h"
#include "settings/ini_file.h"
#include "settings/safe_file.h"
#include "wire/frame.h"

namespace kvor::cli {

// Callers join file names and device text into the message as they come, because Printable runs
// over the whole of it here. The line end is added after that call, or it would be escaped too.
int Fail(Context& c, int code, const std::string& message) {
  // One line whatever a file name or the sensor's text holds.
  c.io.err << "kvor-mz-cli: " << Printable(message) << '\n';
  return code;
}

// The outcome of an exchange that did not bring what was asked for.
int NoAnswer(Context& c, std::string_view what) {
  // Loss is tested before the time-out, since a port that is gone brings no reply either and would
  // pass for a silent sensor. Everything else ends as a time-out, so a caller that must tell a
  // refusal apart does so before it calls this, as FlashRead does.
  if (com232::PortLost(c.app) || !c.app.ports.IsOpen(c.port)) {
    return Fail(c, kExitPort, c.portName + ": the port went away while " + std::string(what));
  }
  return Fail(c, kExitTimeout,
              c.portName + ": the sensor did not answer in time (" + std::string(what) + ")");
}

namespace {

constexpr double kStepPause = 0.1;  // between the two records, as the Send and Get buttons do

// "cannot be read: it is a folder, not a file", with the size limit for a file too large.
std::string ReadFailure(const std::error_code& error, std::string_view kind, std::uintmax_t limit) {
  // The limit matters for this error alone; other errors are told in the error code's own words.
  if (error == settings::FileFault::TooLarge) {
    return "too large for " + std::string(kind) + " (over " + settings::SizeText(limit) + ")";
  }
  return "cannot be read: " + error.message();
}

// A recorder file, whole, or the message why not (after the file's name).
std::optional<std::string> ReadRecorderFile(const std::filesystem::path& file, std::string& why) {
  settings::FileRead read = recorder::ReadRecorderFile(file);
  // The move is needed: bytes is a member of a local, so a plain return would copy the whole file.
  if (!read.error) return std::move(read.bytes);
  // The reason is set on failure alone; after a success the caller's string is as it was.
  why = ReadFailure(read.error, "a recorder file", recorder::kRecorderFileLimit);
  return std::nullopt;
}

// Writes `bytes` to `file` through the safe writer, or to standard output when `file` is empty.
// The reason of a failure, or none.
std::error_code WriteOut(Context& c, const std::string& file, const std::string& bytes) {
  if (file.empty()) {
    c.io.out << bytes;
    // Flushed before the stream is tested, so that an error which buffering would hold back until
    // later still counts as a failed write.
    c.io.out.flush();
    return c.io.out ? std::error_code() : std::make_error_code(std::errc::io_error);
  }
  return settings::WriteFileSafely(file, bytes);
}

int CannotWrite(Context& c, const std::string& file, const std::error_code& error) {
  return Fail(c, kExitFile, file + ": cannot be written: " + error.message());
}

// Opens the port and runs the program's connect sequence: echo check, firmware and hardware
// information, the RAM records and the calibration information. kExitOk or the failure's code.
int Connect(Context& c) {
  app::App& app = c.app;
  // The link settings are in place before the port opens. Baud looks at BaudIndex again later to
  // see whether its change took hold.
  app.Link.ComPort = c.port;
  app.Link.BaudIndex = c.options.baudIndex;
  const int opened = com232::OpenAndConfigure(app, c.port, c.options.baudIndex);
  // A negative result is the error code that OpenErrorText puts into words; zero and above mean
  // the port is open.
  if (opened < 0) {
    std::string text = c.portName + ": " + std::string(com232::OpenErrorText(opened));
    // The fixed text says what failed; the link's reason says why.
    if (const std::string reason = app.ports.FailureReason(c.port); !reason.empty()) {
      text += ": " + reason;
    }
    return Fail(c, kExitPort, text);
  }
  // While this is set, the handler installed by RunCommand stores a popup in heldPopup instead of
  // printing it. It is cleared right after the connect sequence, so later popups reach the error
  // stream at once.
  c.holdPopups = true;
  const program::ConnectResult connected =
      program::ConnectSensor(app, c.port, program::OnNoEcho::Report);
  c.holdPopups = false;
  const std::string doing(program::ConnectStepDoing(connected.failedAt));
  // The order of these tests decides the exit code. A lost line comes first, because it also makes
  // a step fail; the parameter step comes before the accepted test, so missing records end the
  // command even for an accepted sensor.
  if (connected.lineGone) {
    return Fail(c, kExitPort, c.portName + ": the port went away while " + doing);
  }
  if (connected.failedAt == program::ConnectStep::Parameters) {
    // The records the commands work on did not come: what the tool would print or keep would
    // not be the sensor's.
    if (app.StatusText.starts_with(com232::kTimeoutText)) {
      return Fail(c, kExitTimeout,
                  c.portName + ": the sensor did not answer in time (" + doing + ")");
    }
    return Fail(c, kExitFailure, c.portName + ": " + app.StatusText);
  }
  if (connected.accepted) return kExitOk;
  // An empty firmware text is taken as no sensor having answered, which gives the time-out code.
  // Once there is a text, something did answer and was not accepted, so the message below names it
  // and the code is 5.
  if (app.FirmwareText.empty()) {
    return Fail(c, kExitTimeout,
                c.portName + ": no sensor answered (" + doing + ": " + app.StatusText + ")");
  }
  // A held popup takes precedence over the status text, which serves when no popup came.
  std::string why = c.heldPopup.empty() ? app.StatusText : c.heldPopup;
  return Fail(c, kExitSensor, c.portName + ": " + app.FirmwareText + ": " + why);
}

// Works from what Connect left in the App, with no further exchange. An empty model name drops the
// brackets in the text form, while the JSON form keeps its key.
int Identify(Context& c) {
  const wire::SensorIdentity& s = c.app.Sensor;
  const wire::SensorProfile& p = c.app.Profile;
  const std::string model = program::ModelName(s);
  const std::string family = program::FamilyOfFirmware(c.app.FirmwareText);
  const std::string type(wire::TypeName(p.type));
  if (c.options.json) {
    c.io.out << "{\"model_code\": " << s.ModelCode << ", \"model\": " << JsonString(model)
             << ", \"family\": " << JsonString(family) << ", \"type\": " << JsonString(type)
             << ", \"sub_version\": " << s.HardwareSubVersion << ", \"pixels\": " << p.pixelCount
             << ", \"firmware\": " << JsonString(c.app.FirmwareText) << "}\n";
  } else {
    c.io.out << "Model:       " << s.ModelCode << (model.empty() ? "" : " (" + model + ")")
             << "\nFamily:      " << family << "\nType:        " << type
             << "\nSub-version: " << s.HardwareSubVersion << "\nPixels:      " << p.pixelCount
             << "\nFirmware:    " << c.app.FirmwareText << '\n';
  }
  return kExitOk;
}

// The layout the parameter files of the connected sensor hold.
wire::Layout FileLayoutOf(const app::App& app) {
  // The file layout is optional in the profile; when it is set it wins over the sensor's own
  // layout. Get --json and Send both go through here, so they agree on the fields.
  return app.Profile.fileLayout.value_or(app.Profile.layout);
}

std::string_view LayoutName(wire::Layout layout) {
  switch (layout) {
    case wire::Layout::A:
      return "A";
    case wire::Layout::B:
      return "B";
    // C leaves the switch for the return at the end, which gives the function a value on every
    // path. Without a default label, a compiler can warn when a layout is added and not handled.
    case wire::Layout::C:
      break;
  }
  return "C";
}

// get --json: the parameter file's sections and names with their values, and the layout.
std::string ParametersJson(const app::App& app, bool eeprom) {
  const wire::Layout layout = FileLayoutOf(app);
  std::vector<std::pair<std::string_view, JsonObject>> sections;
  for (const params::FileEntry& e : params::ParameterFileEntries(app.Params, layout)) {
    // A section is opened when the name differs from the one before, so the entries of a section
    // must follow one another. Entries of sections X, X, Y give two objects, the first with two
    // values; X, Y, X would give X twice.
    if (sections.empty() || sections.back().first != e.section) sections.push_back({e.section, {}});
    sections.back().second.Number(e.key, e.value);
  }
  JsonObject all;
  // A second pass, because a section's text can be taken once all its values are in.
  for (const auto& [name, values] : sections) all.Raw(name, values.Str());
  return JsonObject()
      .Text("layout", LayoutName(layout))
      .Text("source", eeprom ? "EEPROM" : "RAM")
      .Raw("sections", all.Str())
      .Str();
}

int Get(Context& c) {
  app::App& app = c.app;
  // Connect has already read the RAM records, so the EEPROM alone needs another exchange, and its
  // records must be in before either output form is built.
  if (c.options.eeprom &&
      !params::GetBothRecords(app, app::TransferTarget::Eeprom, kStepPause).ok()) {
    return NoAnswer(c, "reading the EEPROM records");
  }
  // Standard output gets byte for byte what the window would save.
  const std::optional<wire::Layout> layout = app.Profile.fileLayout;
  if (c.options.json) {
    const std::string json = ParametersJson(app, c.options.eeprom) + '\n';
    // WriteOut covers both targets for JSON; the parameter file form below has its own writer for
    // a named file.
    if (const std::error_code error = WriteOut(c, c.options.output, json)) {
      return CannotWrite(c, c.options.output.empty() ? "standard output" : c.options.output, error);
    }
    return kExitOk;
  }
  if (c.options.output.empty()) {
    c.io.out << params::ParameterFileText(app.Params, layout);
    return kExitOk;
  }
  std::error_code error;
  if (!params::WriteParameterFile(app.Params, layout, c.options.output, error)) {
    return CannotWrite(c, c.options.output, error);
  }
  return kExitOk;
}

// Which parameter of the layout a frame word belongs to.
std::string_view KeyOfWord(wire::Layout layout, int which, std::size_t word) {
  for (const wire::FieldSpec& f : wire::FieldsOf(layout)) {
    // A wide field covers two words: one that starts at word 4 is found for words 4 and 5. A word
    // that belongs to no field comes out as a question mark.
    if (f.record == which && (f.word == word || (f.wide && f.word + 1U == word))) return f.key;
  }
  return "?";
}

int Send(Context& c) {
  app::App& app = c.app;
  const wire::Layout layout = FileLayoutOf(app);
  const std::string& name = c.options.input;
  // Read into a copy first: a file that does not give every parameter of this sensor, each in
  // the range its control on the panels allows, is refused before a word goes out.
  wire::ParameterState fromFile = app.Params;
  const auto read = params::ReadParameterFile(fromFile, layout, name);
  if (read.status == params::ParameterFileStatus::kNotFound) {
    return Fail(c, kExitFile, name + ": cannot be read: no such file");
  }
  if (read.status != params::ParameterFileStatus::kRead) {
    return Fail(c, kExitFile,
                name + ": " + ReadFailure(read.error, "a parameter file", settings::kIniFileLimit));
  }
  // No field was read, yet the file shows another sensor's layout. Tested before the count below,
  // which would call the same file malformed with 0 parameters readable and hide the real reason.
  if (read.fieldsRead == 0 && read.fileLayout && *read.fileLayout != layout) {
    return Fail(c, kExitFile,
                name + ": a parameter file for " +
                    std::string(params::SensorsOfLayout(*read.fileLayout)) + " (" +
                    params::SectionsText(*read.fileLayout) + "); this sensor is " +
                    std::string(params::SensorsOfLayout(layout)) + " and takes " +
                    params::SectionsText(layout) + "; nothing sent");
  }
  const std::vector<std::string> outOfRange =
      params::ValuesOutOfRange(layout, read.values, app.Profile.pixelCount);
  if (!outOfRange.empty()) {
    std::string list;
    // All the values out of range are listed, so the operator can correct the file in one go.
    for (const std::string& v : outOfRange) list += (list.empty() ? "" : ", ") + v;
    return Fail(c, kExitFile, name + ": out of range: " + list + "; nothing sent");
  }
  const int expected = static_cast<int>(wire::FieldsOf(layout).size());
  // The count must match exactly. With one parameter missing, the copy would still hold the
  // connected sensor's value for it, and a mix of file and sensor would go out.
  if (read.fieldsRead != expected) {
    return Fail(c, kExitFile,
                name + ": malformed: " + std::to_string(read.fieldsRead) + " of " +
                    std::to_string(expected) + " parameters of this sensor readable; nothing sent");
  }
  // The file's values take the place of the sensor's here, after the last check; each refusal
  // above leaves app.Params as Connect filled it.
  app.Params = fromFile;
  // This has to be a copy. Reading back replaces the records in app.Params, and a reference would
  // then compare the sensor's words with themselves.
  const wire::ParameterSet sent = app.Params.SetOf(layout);
  const app::TransferTarget target =
      c.options.eeprom ? app::TransferTarget::Eeprom : app::TransferTarget::Ram;
  if (!params::SendParameterFrame(app, target, 0).ok()) return NoAnswer(c, "sending para0");
  app.pump.Delay(kStepPause);
  if (!params::SendParameterFrame(app, target, 1).ok()) return NoAnswer(c, "sending para1");
  app.pump.Delay(kStepPause);
  // Read back from the target just written, so with --eeprom the EEPROM is compared and not the
  // RAM.
  if (!params::GetBothRecords(app, target, kStepPause).ok()) return NoAnswer(c, "reading back");

  const wire::ParameterSet& back = app.Params.SetOf(layout);
  std::vector<std::string> differences;
  // The comparison goes by word, not by parameter: a wide field with both words changed gives two
  // differences under the same key, and the final count says 2.
  for (int which = 0; which < 2; ++which) {
    const auto& a = sent.RecordOf(which);
    const auto& b = back.RecordOf(which);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const std::string_view key = KeyOfWord(layout, which, i);
      if (c.options.json) {
        differences.push_back(JsonObject()
                                  .Text("parameter", key)
                                  .Number("record", which)
                                  .Number("word", static_cast<long long>(i))
                                  .Number("sent", a[i])
                                  .Number("read", b[i])
                                  .Str());
      } else {
        // The text form needs the count alone, so an empty entry stands for the difference; the
        // details go to the error stream in both forms.
        differences.emplace_back();
      }
      c.io.err << "kvor-mz-cli: " << key << " (para" << which << " word " << i << "): sent " << a[i]
               << ", the sensor holds " << b[i] << '\n';
    }
  }
  const std::string_view targetName = c.options.eeprom ? "EEPROM" : "RAM";
  // The report is written before the failure is returned, so a script gets the JSON with its
  // differences as well as exit code 1.
  if (c.options.json) {
    c.io.out << JsonObject()
                    .Text("target", targetName)
                    .Bool("unchanged", differences.empty())
                    .Raw("differences", JsonArray(differences))
                    .Str()
             << '\n';
    c.io.out.flush();
  }
  if (!differences.empty()) {
    return Fail(c, kExitFailure, std::to_string(differences.size()) + " word(s) read back differ");
  }
  if (!c.options.json) {
    c.io.out << "para0 and para1 sent to " << targetName << " and read back unchanged\n";
  }
  return kExitOk;
}

int Record(Context& c) {
  app::App& app = c.app;
  const std::filesystem::path output = c.options.output;
  std::error_code ec;
  if (std::filesystem::exists(output, ec)) {
    return Fail(c, kExitFile, output.string() + ": exists already; nothing recorded");
  }
  // With --csv or --json the series goes into the recorder's own file first and is converted at
  // the end; that file is kept when the conversion fails, so nothing recorded is lost.
  const bool convert = c.options.csv || c.options.json;
  // The ending is added to the whole name, so out.csv is recorded into out.csv.DAT.
  app.Files.RecordPath = convert ? std::filesystem::path(output.string() + ".DAT") : output;
  // The intermediate name must be free as well, because that file is removed at the end and an
  // older recording of the same name would be lost with it.
  if (std::filesystem::exists(app.Files.RecordPath, ec)) {
    return Fail(c, kExitFile, app.Files.RecordPath.string() + ": exists already; nothing recorded");
  }
  const app::Result recorded = recorder::RecordLoop(app, {.mode = 0,
                                                          .interval = c.options.interval,
                                                          .samples = c.options.samples,
                                                          .path = app.Files.RecordPath});
  switch (recorded.kind) {
    case app::Result::Kind::Answered:
      break;
    case app::Result::Kind::TimedOut:
      return NoAnswer(c, "recording");
    case app::Result::Kind::LineGone:
      return Fail(c, kExitPort, c.portName + ": the port went away while recording");
    // Whatever is neither an answer, a time-out nor a lost line is reported as a trouble with the
    // recorder file, in the words of the status text.
    default:
      return Fail(c, kExitFile, app.Files.RecordPath.string() + ": " + app.StatusText);
  }
  if (!convert) return kExitOk;
  std::string why;
  const auto bytes = ReadRecorderFile(app.Files.RecordPath, why);
  if (!bytes) return Fail(c, kExitFile, app.Files.RecordPath.string() + ": " + why);
  // The series just recorded: each row carries the moment its reply was taken.
  const recorder::CsvResult csv = recorder::RecordingToCsv(app, app.Files.RecordPath, *bytes);
  if (!csv.ok) return Fail(c, kExitFile, app.Files.RecordPath.string() + ": " + csv.error);
  std::string converted = csv.csv;
  if (c.options.json) {
    // The JSON lines are made from the CSV text, together with the start time and the sample times
    // this run left in app.Recording. An empty result is the sign of failure, with the reason in
    // why.
    converted =
        RecordingJsonLines(csv.csv, app.Recording.StartWall, app.Recording.SampleSeconds, why);
    if (converted.empty()) return Fail(c, kExitFile, app.Files.RecordPath.string() + ": " + why);
  }
  if (const std::error_code error = WriteOut(c, output.string(), converted)) {
    return CannotWrite(c, output.string(), error);
  }
  // Reached after the converted output was written, so the recording is no longer needed. A
  // failure to remove it is ignored: it leaves an extra file but does not change the exit code.
  std::filesystem::remove(app.Files.RecordPath, ec);
  return kExitOk;
}

int RecordCsv(Context& c) {
  const std::string& input = c.options.input;
  std::error_code ec;
  // Compares the files themselves and not their spelling, so a.dat and ./a.dat count as the same.
  // An output that does not exist yet gives false, and the command goes on.
  if (!c.options.output.empty() && std::filesystem::equivalent(input, c.options.output, ec)) {
    return Fail(c, kExitFile,
                c.options.output + ": is the recorder file itself; the CSV would replace it");
  }
  std::string why;
  const auto bytes = ReadRecorderFile(input, why);
  if (!bytes) return Fail(c, kExitFile, input + ": " + why);
  // Converts from the file's bytes alone, without the App: unlike in Record, there is no running
  // series to take sample times from.
  const recorder::CsvResult csv = recorder::RecorderFileToCsv(*bytes);
  if (!csv.ok) return Fail(c, kExitFile, input + ": " + csv.error);
  if (const std::error_code error = WriteOut(c, c.options.output, csv.csv)) {
    return CannotWrite(c, c.options.output, error);
  }
  return kExitOk;
}

void DrawProgress(Context& c, int done, int total) {
  const int width = 40;
  // With 5 of 20 steps done, 5 * 40 / 20 gives 10 marks. The cap keeps the padding length below
  // from going negative if more steps come than were announced, and a total of 0 draws an empty
  // bar instead of dividing by it.
  const int filled = total > 0 ? std::min(width, done * width / total) : 0;
  // The carriage return takes the cursor back so the bar is redrawn in place; with no line end to
  // push it out, the text is flushed explicitly.
  c.io.err << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
           << std::min(done, total) << '/' << total << std::flush;
}

int FlashWrite(Context& c) {
  app::App& app = c.app;
  // Naming neither part means both. With --info alone, info is true and table false; with both
  // options given, both are true again.
  const bool both = !c.options.info && !c.options.table;
  const bool info = both || c.options.info;
  const bool table = both || c.options.table;
  // Refused when the block was asked for by name. Without options the command goes on for such a
  // sensor, and infoWritten below keeps the block out of the report.
  if (c.options.info && !calib::HasInfoBlock(app.Profile)) {
    return Fail(c, kExitSensor, "this sensor keeps no calibration information block");
  }
  const calib::CalibFileForm form = calib::FormFor(app.Profile.calib);
  const calib::CalibFile file = calib::ReadCalibFile(c.options.input, form);
  // A rejected file ends the command here, before the App's calibration data or the sensor is
  // touched.
  if (!file.Accepted()) {
    return Fail(c, kExitFile, c.options.input + ": " + calib::RejectionText(file));
  }
  std::copy_n(file.table.begin(), file.count, app.Calib.CalibrationWords.begin());
  app.Calib.CalibrationLoaded = true;
  if (form == calib::CalibFileForm::Sections) calib::PutHeader(file.header, app.Calib.CalibInfo);

  // The block the program holds: the sensor's own as the connect sequence read it, with the
  // file's header values in it where the file has a header.
  calib::XFlashWritePlan plan;
  plan.info = info;
  plan.table = table;
  // PutHeader must have run by now, or the block would go out with the sensor's old header values
  // in place of the file's.
  plan.block = app.Calib.CalibInfo;
  // Every acknowledged step is a step of the bar.
  const int total = calib::XFlashWriteSteps(app, plan);
  int done = 0;
  // The callback refers to locals of this function, so the plan must not outlive the call. Without
  // progress output it stays unset.
  if (c.io.progress) plan.stepDone = [&] { DrawProgress(c, ++done, total); };
  const calib::XFlashWriteResult written = calib::WriteXFlash(app, plan);
  // Ends the bar's line, so that the next message does not run on behind it.
  if (c.io.progress) c.io.err << '\n';
  const bool infoWritten = info && calib::HasInfoBlock(app.Profile);
  if (written.complete) {
    // What was checked, and how: the block was read back, the table only acknowledged.
    std::string how;
    if (infoWritten) how = "information block read back unchanged";
    if (table) {
      how += std::string(how.empty() ? "" : "; ") +
             "table acknowledged block by block (a table cannot be read back)";
    }
    c.io.out << "X-FLASH written" << (how.empty() ? "" : ": " + how) << '\n';
    return kExitOk;
  }
  for (const calib::InfoDifference& d : written.differences) {
    c.io.err << "kvor-mz-cli: information block word " << d.word << ": written " << d.written
             << ", the sensor holds " << d.read << '\n';
  }
  // Tested before the lost port, so a cable pulled during the table gives code 7 and not 3: that
  // the table must be written again matters more to the caller than why it stopped.
  if (written.tableIncomplete) {
    constexpr std::string_view kAgain = "; the sensor's table is incomplete, write it again";
    return Fail(
        c, kExitTableIncomplete,
        (written.line != 0 ? c.portName + ": the port went away while writing the X-FLASH table"
                           : "X-FLASH table not written whole: " + written.failure.reason) +
            std::string(kAgain));
  }
  if (written.line != 0) {
    return Fail(c, kExitPort, c.portName + ": the port went away while writing the X-FLASH");
  }
  // What is left is a failure with the line still there and no table left incomplete: a time-out
  // gives 4, anything else, such as a block that read back differently, gives 1.
  return Fail(c, written.failure.kind == app::Result::Kind::TimedOut ? kExitTimeout : kExitFailure,
              "X-FLASH write incomplete: " + written.failure.reason);
}

int FlashRead(Context& c) {
  app::App& app = c.app;
  if (!calib::HasInfoBlock(app.Profile)) {
    return Fail(c, kExitSensor, "this sensor keeps no calibration information block");
  }
  const app::Result read = calib::ReadCalibInfo(app);
  // The reason text is what tells a block marked invalid from other refusals, so it must match the
  // text ReadCalibInfo gives. This test has to come before the general one, which would catch it
  // too.
  if (read.kind == app::Result::Kind::Refused && read.reason == "Error-read-calib-info") {
    return Fail(c, kExitSensor, "the sensor's information block is marked invalid");
  }
  if (read.kind == app::Result::Kind::Refused) return Fail(c, kExitFailure, read.reason);
  // Both kinds of refusal are dealt with above, so a sensor that did answer is not reported as
  // silent.
  if (!read.ok()) return NoAnswer(c, "reading the X-FLASH");
  const calib::InfoBlock& info = app.Calib.CalibInfo;
  if (c.options.json) {
    c.io.out << "{\"words\": [";
    for (std::size_t i = 0; i < info.size(); ++i) c.io.out << (i ? ", " : "") << info[i];
    c.io.out << "], \"start_um\": " << calib::StartUm(info)
             << ", \"span_um\": " << calib::SpanUm(info) << "}\n";
  } else {
    c.io.out << "Words:";
    for (const std::uint16_t w : info) c.io.out << ' ' << w;
    c.io.out << "\nStart [um]: " << calib::StartUm(info) << "\nSpan [um]:  " << calib::SpanUm(info)
             << '\n';
  }
  return kExitOk;
}

int Baud(Context& c) {
  app::App& app = c.app;
  com232::ChangeBaudRate(app, {.port = c.port, .baudIndex = c.options.newBaudIndex});
  // The outcome is read from the link's state: the index must be the new one, and the port must
  // still be open.
  if (app.Link.BaudIndex != c.options.newBaudIndex) return NoAnswer(c, "changing the baud rate");
  // The new rate can be in the link settings while the port is closed; the status text then serves
  // as the reason.
  if (!app.ports.IsOpen(c.port)) {
    return Fail(c, kExitPort, c.portName + ": " + app.StatusText);
  }
  c.io.out << "baud rate now " << BaudRateOf(c.options.newBaudIndex) << '\n';
  return kExitOk;
}

int RunSensorCommand(Context& c) {
  const int connected = Connect(c);
  // Connect has already written its message, so its code is passed on as it is.
  if (connected != kExitOk) return connected;
  const std::string& cmd = c.options.command;
  if (cmd == "identify") return Identify(c);
  if (cmd == "get") return Get(c);
  if (cmd == "send") return Send(c);
  if (cmd == "diff") return DiffCommand(c.app, c.options.input, c.options.json, c.io.out, c.io.err);
  if (cmd == "run") return Run(c);
  if (cmd == "video") return Video(c);
  if (cmd == "record") return Record(c);
  if (cmd == "flash-write") return FlashWrite(c);
  if (cmd == "flash-read") return FlashRead(c);
  if (cmd == "baud") return Baud(c);
  return Fail(c, kExitUsage, "unknown command '" + cmd + "'");
}

}  // namespace

int RunCommand(app::App& app, MemoryUi& ui, const Options& options, int port,
               const std::string& portName, Output output) {
  // The Context refers to the caller's objects instead of copying them, and starts with popups not
  // held.
  Context c{app, ui, options, port, portName, output, false, {}};
  ui.onMessage = [&c](std::string_view title, std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (c.holdPopups) {
      // A later popup replaces the one before, so Connect reports the last that came.
      c.heldPopup = line;
    } else {
      c.io.err << "kvor-mz-cli: " << title << ' ' << line << '\n';
    }
  };
  // These two return before the trace is started and before any connect, so --trace has no effect
  // on them.
  if (options.command == "record-csv") return RecordCsv(c);
  if (options.command == "ports") return ListPorts(app, options, output.out, output.err);

  if (!options.trace.empty()) {
    // The trace is what a service engineer asked for: without it the command is not run.
    const app::Result traced = program::StartLineTrace(app, options.trace);
    if (!traced.ok()) {
      return Fail(c, kExitFile, options.trace + ": cannot be written: " + traced.reason);
    }
  }
  // Scan goes round Connect and gets the App and the options directly; the other commands need one
  // connected sensor first.
  const int result = options.command == "scan"
                         ? Scan(app, options, output.out, output.err, output.progress)
                         : RunSensorCommand(c);
  if (app.Trace) {
    // Flushed before Failure is asked, so that an error in writing the last lines is seen as well.
    app.Trace->Flush();
    if (app.Trace->Failure()) {
      // Fail is called for its message and its return value is dropped: a broken trace is
      // reported, but the exit code stays that of the command.
      Fail(c, result, options.trace + ": the trace stopped: " + app.Trace->Failure().message());
    }
    program::StopLineTrace(app);
  }
  return result;
}

}  // namespace kvor::cli
