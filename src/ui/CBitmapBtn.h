#pragma once
// A push button drawn entirely from four pictures: normal, pointer over it, held down
// and disabled. It lights up while the pointer is over it (only while the program is
// the active application, and not during a drag that began elsewhere) and shows a
// hand-shaped pointer. The keyboard's Tab key skips it.

#include <QImage>
#include <QPushButton>

#include <array>

#include "window/Buttons.h"

namespace zelbo::ui {

class CBitmapBtn : public QPushButton {
 public:
  using Picture = window::Picture;

  explicit CBitmapBtn(QWidget* parent = nullptr);

  // Four bitmap resource numbers. Drops the hover lighting; does not repaint.
  void SetBitmaps(int normal, int hover, int pressed, int disabled);
  void SetPictures(const window::PictureSet& set) { SetBitmaps(set.normal, set.hover, set.pressed, set.disabled); }
  // The hand-shaped pointer, taken once.
  void LoadHandCursor();

  [[nodiscard]] bool Hover() const { return hover_; }
  // The picture a paint shows now, first match wins: held down, hover, disabled, normal.
  [[nodiscard]] Picture CurrentPicture() const;
  [[nodiscard]] const QImage& PictureImage(Picture picture) const { return bitmaps_[std::size_t(picture)]; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void SetHover(bool hover);
  // Whether a pointer over the button should light it now.
  [[nodiscard]] bool MayLight() const;

  bool hover_ = false;
  std::array<QImage, 4> bitmaps_;
  bool handCursor_ = false;
};

}  // namespace zelbo::ui
