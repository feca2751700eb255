// A round indicator light: one colour when on, another when off. The program switches it with
// SetInt(1) / SetInt(0); the Designer forms use it as a promoted QWidget.
#pragma once

#include <QColor>
#include <QWidget>

namespace kvor::gui {

class Led : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool on READ IsOn WRITE SetOn)
  Q_PROPERTY(QColor onColor READ OnColor WRITE SetOnColor)
  Q_PROPERTY(QColor offColor READ OffColor WRITE SetOffColor)

 public:
  explicit Led(QWidget* parent = nullptr);

  bool IsOn() const { return on_; }
  void SetOn(bool on);
  QColor OnColor() const { return onColor_; }
  void SetOnColor(const QColor& color);
  QColor OffColor() const { return offColor_; }
  void SetOffColor(const QColor& color);

  QSize sizeHint() const override { return {22, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool on_ = false;
  QColor onColor_{0, 200, 0};
  QColor offColor_{40, 70, 40};
};

}  // namespace kvor::gui
