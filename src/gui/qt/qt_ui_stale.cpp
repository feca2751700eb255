// Values that are no longer current: the control fades, its own colours and value untouched.
#include <QGraphicsOpacityEffect>

#include "gui/qt/qt_ui.h"

namespace kvor::gui {

namespace {

// Faint enough to read as "not now", clear enough to still read the last value.
constexpr double kStaleOpacity = 0.35;

}  // namespace

void QtUi::SetStale(Ctl ctl, bool stale) {
  QWidget* w = WidgetOf(ctl);
  if (w == nullptr || IsStale(ctl) == stale) return;
  if (stale) {
    auto* fade = new QGraphicsOpacityEffect(w);
    fade->setOpacity(kStaleOpacity);
    w->setGraphicsEffect(fade);  // the widget owns it
  } else {
    w->setGraphicsEffect(nullptr);  // deletes the effect
  }
}

bool QtUi::IsStale(Ctl ctl) const {
  const QWidget* w = WidgetOf(ctl);
  return w != nullptr && qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) != nullptr;
}

}  // namespace kvor::gui
