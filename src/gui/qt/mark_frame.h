// The blue frame of a marked control (Ui::SetMarked): drawn just outside the control, right
// above it, taking no input. It follows the control's place, size and visibility, and
// goes with it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace kvor::gui {

class MarkFrame : public QWidget {
  Q_OBJECT
 public:
  // How far the frame lies outside the control, and its width, in pixels.
  static constexpr int kMargin = 3;
  static constexpr int kWidth = 2;
  static const QColor kColor;

  // A frame for `control`, which must have a parent widget to lie in.
  explicit MarkFrame(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Follow();

  QPointer<QWidget> control_;
};

}  // namespace kvor::gui
