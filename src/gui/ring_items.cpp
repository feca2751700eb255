#include "gui/ring_items.h"

#include <array>
#include <span>

namespace kvor::gui {

namespace {

struct Item {
  std::string_view label;
  int value;
};

struct Ring {
  Ctl ctl;
  std::span<const Item> items;
};

constexpr Item kEvalModes[] = {
    {"LEFT-EDGE", 0}, {"RIGHT-EDGE", 1}, {"WIDTH", 2}, {"EVAL-MODE 3", 3}, {"NOT DEFINED", 4}};
// Modes 1 and 3 take the tolerance from the sensor's potentiometer.
constexpr Item kHardwareModes[] = {{"BUTTON OFF, POTI OFF", 0},
                                   {"BUTTON ON, POTI ON", 1},
                                   {"BUTTON ON, POTI OFF", 2},
                                   {"BUTTON OFF, POTI ON", 3}};
constexpr Item kPolarities[] = {{"ACTIVE 0V", 0}, {"ACTIVE +24VDC", 1}};
constexpr Item kAverages[] = {{"1", 1},   {"2", 2},   {"4", 4},     {"8", 8},    {"16", 16},
                              {"32", 32}, {"64", 64}, {"128", 128}, {"256", 256}};
constexpr Item kZoomModes[] = {{"ZOOM 0", 0}, {"ZOOM 1", 1}, {"ZOOM 2", 2}, {"ZOOM 3", 3},
                               {"ZOOM 4", 4}, {"ZOOM 5", 5}, {"ZOOM 6", 6}, {"ZOOM 7", 7}};
constexpr Item kAnalogModes[] = {{"OFF", 0}, {"MAXIMUM", 1}, {"MINIMUM", 2}, {"MAX - MIN", 3}};
constexpr Item kPowerModes[] = {{"STATIC", 0}, {"DYN-POWER", 1}};
constexpr Item kTriggerModes[] = {
    {"FREE RUN", 0}, {"EXT. TRIGGER IN0", 1}, {"INTERNAL TRIGGER", 2}, {"NOT USED", 3}};
constexpr Item kRs232Modes[] = {{"PC POLLING", 0}, {"EXT. TRIGGER", 1}, {"CONTINUOUS", 2}};
constexpr Item kCommTypes[] = {{"RS-232", 0}, {"TCP/IP", 1}};
constexpr Item kBaudRates[] = {
    {"9600", 0}, {"19200", 1}, {"38400", 2}, {"57600", 3}, {"115200", 4}};

constexpr std::array kRings = {
    Ring{Ctl::Para1EvalMode, kEvalModes},   Ring{Ctl::Para1HardwareMode, kHardwareModes},
    Ring{Ctl::Para1Polarity, kPolarities},  Ring{Ctl::Para1Average, kAverages},
    Ring{Ctl::Para1ZoomMode, kZoomModes},   Ring{Ctl::Para1AnalogMode, kAnalogModes},
    Ring{Ctl::Para2PowerMode, kPowerModes}, Ring{Ctl::Para2TriggerMode, kTriggerModes},
    Ring{Ctl::RecRs232Mode, kRs232Modes},   Ring{Ctl::ConnectCommType, kCommTypes},
    Ring{Ctl::ConnectBaudRate, kBaudRates},
};

}  // namespace

void InitRingItems(Ui& ui) {
  for (const Ring& ring : kRings) {
    ui.ClearItems(ring.ctl);
    for (const Item& item : ring.items) ui.AddItem(ring.ctl, item.label, item.value);
  }
}

}  // namespace kvor::gui
