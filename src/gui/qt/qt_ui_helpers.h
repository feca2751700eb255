// Small conversions the parts of QtUi share: texts and colours to Qt, and the kinds of control
// that take special handling.
#pragma once

#include <QColor>
#include <QString>

#include <string_view>

#include "app/ui.h"

namespace kvor::gui {

inline QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QColor ToColor(Rgb rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

inline bool IsHelpBox(Ctl ctl) {
  return ctl == Ctl::MainHelp1 || ctl == Ctl::MainHelp2 || ctl == Ctl::ConnectHelp;
}

inline bool IsRing(Ctl ctl) {
  return InfoOf(ctl).kind == Kind::Ring;
}

}  // namespace kvor::gui
