#include "program/app_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "com232/port_names.h"
#include "com232/port_setup.h"
#include "params/panel_binding.h"
#include "settings/hidden_attribute.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "wire/parameter_set.h"

namespace kvor::program {

using wire::Field;
using wire::Layout;
using wire::ParameterSet;

using settings::IniDocument;
using settings::IniReadResult;
using settings::IniReadStatus;
using settings::ReadIniFile;
using settings::SetHiddenAttribute;
using settings::WriteIniFile;

namespace {

using gui::Ctl;

constexpr std::string_view kConnection = "CONNECTION";
constexpr std::string_view kApplication = "APPLICATION";
constexpr std::string_view kHardwareInfo = "HARDWAREINFO";
// A service engineer's setting, written back only when the file had it: the sampling interval
// that opens the X-FLASH read button (a whole number of seconds, four digits, above an hour).
constexpr std::string_view kService = "SERVICE";
constexpr std::string_view kServiceValueKey = "Service Value";
constexpr long kServiceValueMin = 3601;
constexpr long kServiceValueMax = 9999;
// Also a service engineer's setting, written back only when the file had it: the file the window
// traces the line into (program/line_trace_file); empty or missing, no trace.
constexpr std::string_view kLineTraceKey = "Line Trace";

constexpr std::string_view kComPortKey = "COM Port";
constexpr std::string_view kBaudKey = "BAUDRATE";
constexpr std::string_view kHardwareTypeKey = "Hardware-Type";
// The link type and the device server's address, beside the serial keys: a file without them
// (older, or hand-made) starts on RS-232 as before.
constexpr std::string_view kLinkTypeKey = "Link Type";
constexpr std::string_view kIpAddressKey = "IP Address";
constexpr std::string_view kTcpPortKey = "TCP Port";
// The device the port picker gave the COM port's number to, beside the number: a number beyond
// the fixed numbering means nothing without it. Written only for such a number.
constexpr std::string_view kComPortDeviceKey = "COM Port Device";
// Whether a lost port is connected again by itself: 1 or 0, after the other connection keys. A
// file without it (older, or hand-made) means on; so does anything but 0.
constexpr std::string_view kAutoReconnectKey = "Auto Reconnect";
constexpr std::size_t kIpAddressMax = 256;
constexpr std::size_t kTcpPortTextMax = 32;

constexpr int kHistorySlots = 10;
// The history combo box takes entries of at most this many characters.
constexpr std::size_t kHistoryEntryMax = 98;

// The window's size, written beside its position and restored at start. A size beyond any
// screen is a hand-made value, not a window the operator had.
constexpr std::string_view kWidthKey = "Panel width";
constexpr std::string_view kHeightKey = "Panel height";
constexpr long kWindowSizeMax = 16384;

constexpr int kComPortMin = 1;
constexpr int kComPortMax = 255;
constexpr int kBaudIndexMin = 0;
constexpr int kBaudIndexMax = 4;

constexpr int kKxLineType = static_cast<int>(wire::HardwareType::KxLine);

// The para0 and para1 sections of each layout, indexed by Layout. The keys inside are
// the layout table's own keys, which already call the zoom field "Analog-Zoom-Mode" in every
// layout, as this file does.
constexpr std::array<std::array<std::string_view, 2>, 3> kParameterSections{{
    {"PARA0", "PARA1"},
    {"PARA0-M", "PARA1-M"},
    {"PARA0-KX", "PARA1-KX"},
}};

std::string_view SectionOf(Layout layout, std::uint8_t record) {
  return kParameterSections[static_cast<std::size_t>(layout)][record];
}

std::string HistoryKey(int index) {
  return "IP History " + std::to_string(index);
}

// Only the three known types are worth remembering; anything else reads back as "none".
int StoredHardwareType(wire::HardwareType type) {
  const int value = static_cast<int>(type);
  return value >= 1 && value <= kKxLineType ? value : 0;
}

void PutHistory(app::App& app, IniDocument& doc) {
  int count = app.ui.ItemCount(Ctl::ConnectIpAddress);
  // The combo box itself is cut too, so what the operator sees matches what is stored.
  if (count > kHistorySlots) {
    app.ui.DeleteItemsFrom(Ctl::ConnectIpAddress, kHistorySlots);
    count = kHistorySlots;
  }
  for (int i = 0; i < kHistorySlots; ++i) {
    const std::string entry = i < count ? app.ui.ItemLabel(Ctl::ConnectIpAddress, i) : "";
    doc.PutString(kConnection, HistoryKey(i), entry);
  }
}

void PutParameters(const app::App& app, IniDocument& doc) {
  const Layout layout = app.Profile.layout;
  const ParameterSet& set = app.Params.SetOf(layout);
  // Get reads 16-bit fields unsigned and 32-bit fields signed, as the file stores them.
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    doc.PutInt(SectionOf(layout, fieldSpec.record), fieldSpec.key, set.Get(fieldSpec.field));
  }
}

void AppendHistoryEntry(app::App& app, std::string_view entry) {
  const int index = app.ui.ItemCount(Ctl::ConnectIpAddress);
  app.ui.AddItem(Ctl::ConnectIpAddress, entry.substr(0, kHistoryEntryMax), index);
}

void StartWithoutFile(app::App& app) {
  app.ui.SetInt(Ctl::ConnectComPort, 1);
  AppendHistoryEntry(app, kDefaultSensorIp);
}

void ReadConnection(app::App& app, const IniDocument& doc) {
  if (const auto port = doc.GetInt(kConnection, kComPortKey);
      port && *port >= kComPortMin && *port <= kComPortMax) {
    app.ui.SetInt(Ctl::ConnectComPort, static_cast<int>(*port));
    app.Link.ComPort = static_cast<int>(*port);
  }
  if (const auto baud = doc.GetInt(kConnection, kBaudKey);
      baud && *baud >= kBaudIndexMin && *baud <= kBaudIndexMax) {
    app.ui.SetInt(Ctl::ConnectBaudRate, static_cast<int>(*baud));
    app.Link.BaudIndex = static_cast<int>(*baud);
  }
  app::LinkState& link = app.Link;
  if (const auto address = doc.GetString(kConnection, kIpAddressKey)) {
    link.IpAddress = link.SavedIpAddress = address->substr(0, kIpAddressMax);
  }
  if (const auto tcpPort = doc.GetString(kConnection, kTcpPortKey)) {
    link.TcpPortText = link.SavedTcpPortText = tcpPort->substr(0, kTcpPortTextMax);
    link.TcpPort = com232::TcpPortNumber(link.TcpPortText);
  }
  // TCP/IP only with an address to go to; anything else is RS-232.
  if (const auto type = doc.GetInt(kConnection, kLinkTypeKey);
      type && *type == 1 && !link.IpAddress.empty()) {
    link.CommType = link.SavedCommType = 1;
  }
  app.ui.SetInt(Ctl::ConnectCommType, link.CommType);
  app.ui.SetText(Ctl::ConnectTcpPort, link.TcpPortText);
  if (const auto reconnect = doc.GetInt(kConnection, kAutoReconnectKey)) {
    link.AutoReconnect = *reconnect != 0;
  }
  const int port = app.ui.GetInt(Ctl::ConnectComPort);
  if (const auto device = doc.GetString(kConnection, kComPortDeviceKey);
      device && !device->empty() && port >= com232::kFirstGivenPort) {
    link.GivenPorts[port] = *device;
  }
}

void ReadHistory(app::App& app, const IniDocument& doc) {
  bool any = false;
  for (int i = 0; i < kHistorySlots; ++i) {
    const auto entry = doc.GetString(kConnection, HistoryKey(i));
    if (!entry) continue;
    AppendHistoryEntry(app, *entry);
    any = true;
  }
  // A file without any history key (hand-made, or from elsewhere) should not leave the operator
  // with an empty list: offer the sensor's default address as on a first start.
  if (!any) AppendHistoryEntry(app, kDefaultSensorIp);
  // The address last used shows in the field; the history stays as the file lists it.
  if (!app.Link.IpAddress.empty()) app.ui.SetText(Ctl::ConnectIpAddress, app.Link.IpAddress);
}

// Both sides or neither: half a size is no window the operator had.
void ReadWindowSize(app::App& app, const IniDocument& doc) {
  const auto width = doc.GetInt(kApplication, kWidthKey);
  const auto height = doc.GetInt(kApplication, kHeightKey);
  const auto sensible = [](const std::optional<long>& v) {
    return v && *v > 0 && *v <= kWindowSizeMax;
  };
  if (!sensible(width) || !sensible(height)) return;
  app.ui.ResizePanel(gui::Panel::Main, static_cast<int>(*width), static_cast<int>(*height));
}

void ReadParameters(app::App& app, Layout layout, const IniDocument& doc) {
  ParameterSet& set = app.Params.SetOf(layout);
  for (const wire::FieldSpec& fieldSpec : wire::FieldsOf(layout)) {
    const auto value = doc.GetInt(SectionOf(layout, fieldSpec.record), fieldSpec.key);
    // Set keeps the low 16 bits of a 16-bit field: no range checks here, the panels correct
    // what they show.
    if (value) set.Set(fieldSpec.field, static_cast<std::int32_t>(*value));
  }
}

}  // namespace

std::string SettingsNotSavedText(const std::error_code& error) {
  std::string reason = error ? error.message() : "unknown error";
  // The system's texts start with a capital; after the colon they read on as one sentence.
  if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z') {
    reason.front() = static_cast<char>(reason.front() - 'A' + 'a');
  }
  return "Settings not saved: " + reason;
}

bool WriteSettingsFile(app::App& app, const std::filesystem::path& file) {
  IniDocument doc;
  doc.PutInt(kConnection, kComPortKey, app.ui.GetInt(Ctl::ConnectComPort));
  doc.PutInt(kConnection, kBaudKey, app.ui.GetInt(Ctl::ConnectBaudRate));
  PutHistory(app, doc);
  // The accepted link, not a choice left in the dialog: a type picked and never tried must not
  // be what the next start dials. Only a TCP/IP link adds keys, so an RS-232 file stays as it was.
  if (app.Link.SavedCommType == 1) {
    doc.PutInt(kConnection, kLinkTypeKey, 1);
    doc.PutString(kConnection, kIpAddressKey, app.Link.SavedIpAddress);
    doc.PutString(kConnection, kTcpPortKey, app.Link.SavedTcpPortText);
  }

  const int port = app.ui.GetInt(Ctl::ConnectComPort);
  if (const auto given = app.Link.GivenPorts.find(port);
      given != app.Link.GivenPorts.end() &&
      com232::DeviceOf(port, app.Files.PortLinkDirs, app.Link.GivenPorts) == given->second) {
    doc.PutString(kConnection, kComPortDeviceKey, given->second);
  }
  doc.PutInt(kConnection, kAutoReconnectKey, app.Link.AutoReconnect ? 1 : 0);

  const gui::Rect window = app.ui.PanelBounds(gui::Panel::Main);
  doc.PutInt(kApplication, "Panel max", app.ui.IsMaximized() ? 1 : 0);
  doc.PutInt(kApplication, "Panel pos. x", window.left);
  doc.PutInt(kApplication, "Panel pos. y", window.top);
  doc.PutInt(kApplication, kWidthKey, window.width);
  doc.PutInt(kApplication, kHeightKey, window.height);

  doc.PutInt(kHardwareInfo, kHardwareTypeKey, StoredHardwareType(app.Profile.type));
  PutParameters(app, doc);
  if (app.Calib.ServiceValue) doc.PutInt(kService, kServiceValueKey, *app.Calib.ServiceValue);
  if (app.Files.TraceSetting) doc.PutString(kService, kLineTraceKey, *app.Files.TraceSetting);

  std::error_code error;
  const bool written = WriteIniFile(file, doc, error);
  // Also after a failed write: the old file, if any, is still there and should stay out of sight.
  SetHiddenAttribute(file);
  if (!written) app::ShowOnStatusLine(app, SettingsNotSavedText(error));
  return written;
}

void ReadSettingsFile(app::App& app, const std::filesystem::path& file) {
  const IniReadResult read = ReadIniFile(file);
  if (read.status != IniReadStatus::kOk) {
    StartWithoutFile(app);
    return;
  }
  const IniDocument& doc = read.doc;
  ReadConnection(app, doc);
  ReadHistory(app, doc);
  ReadWindowSize(app, doc);
  if (const auto service = doc.GetInt(kService, kServiceValueKey);
      service && *service >= kServiceValueMin && *service <= kServiceValueMax) {
    app.Calib.ServiceValue = static_cast<int>(*service);
  }
  app.Files.TraceSetting = doc.GetString(kService, kLineTraceKey);

  // Only a sensor's own set is restored; the type itself is learnt again when a sensor connects.
  std::optional<int> storedType;
  if (const auto type = doc.GetInt(kHardwareInfo, kHardwareTypeKey)) {
    storedType = static_cast<std::uint16_t>(*type);
  }
  // A layout-B sensor's file (type 1 or 2) holds no PARA0/PARA1, so nothing is restored for it:
  // its set always comes from the sensor. Unknown types restore nothing.
  if (storedType == kKxLineType) {
    ReadParameters(app, Layout::C, doc);
  } else if (storedType && *storedType < kKxLineType) {
    ReadParameters(app, Layout::A, doc);
  }

  if (storedType == kKxLineType) {
    params::ShowParameterSetC(app);
  } else {
    params::ShowParameterSetA(app);
  }
  // Showing a set also puts its RS-232-Baudrate on the dialog's baud-rate selector. Until a
  // sensor has answered, the selector must show the rate the port is opened at: the next write
  // stores the selector, and a stale set (or the defaults, for a layout-B sensor) would otherwise
  // replace the stored rate just by starting and closing the program.
  app.ui.SetInt(Ctl::ConnectBaudRate, app.Link.BaudIndex);
}

}  // namespace kvor::program
