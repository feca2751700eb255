// The operator's mouse, sent straight to a widget (offscreen; the widget need not be on show, so a
// control on a hidden tab panel or under a help box is reached all the same).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace kvor::test {

inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button,
                      QPoint at = QPoint(3, 3)) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

inline void RightClick(QWidget* w) {
  SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton);
  SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton);
}

inline void RightDoubleClick(QWidget* w) {
  RightClick(w);
  SendMouse(w, QEvent::MouseButtonDblClick, Qt::RightButton);
  SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton);
}

inline void LeftClick(QWidget* w) {
  const QPoint middle(w->width() / 2, w->height() / 2);
  SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, middle);
  SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, middle);
}

// A left click, and what it sets off: a button's commit comes from the event loop, and the
// operation it starts (a send, a transfer) runs inside that.
inline void ClickAndSettle(QWidget* w) {
  LeftClick(w);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Runs `action` on the next modal dialog of type Dialog once it shows (modal dialogs run their
// own event loop, so the answer has to come from inside it).
template <class Dialog, class Action>
void WhenShown(Action action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      action(d);
    }
  });
  timer->start();
}

// The operator's keyboard: selects what the field holds, types `text` over it and presses Enter.
inline void TypeInto(QWidget* w, const char* text) {
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, text);
  QTest::keyClick(w, Qt::Key_Return);
  QCoreApplication::processEvents();
}

}  // namespace kvor::test
