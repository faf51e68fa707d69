#include "ui/CBitmapBtn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "ui/UiResources.h"

namespace zelbo::ui {

CBitmapBtn::CBitmapBtn(QWidget* parent) : QPushButton(parent) {
  // A click may take focus, the Tab key never does.
  setFocusPolicy(Qt::ClickFocus);
  setAutoDefault(false);
  setDefault(false);
  // Moves without a button held must arrive, so a pointer resting on the button lights
  // it as soon as the program becomes active.
  setMouseTracking(true);
  LoadHandCursor();
}

void CBitmapBtn::SetBitmaps(int normal, int hover, int pressed, int disabled) {
  bitmaps_ = {LoadBitmapResource(normal), LoadBitmapResource(hover), LoadBitmapResource(pressed),
              LoadBitmapResource(disabled)};
  hover_ = false;
}

void CBitmapBtn::LoadHandCursor() {
  if (handCursor_) return;
  setCursor(Qt::PointingHandCursor);
  handCursor_ = true;
}

CBitmapBtn::Picture CBitmapBtn::CurrentPicture() const { return window::ButtonPicture(isDown(), hover_, isEnabled()); }

void CBitmapBtn::paintEvent(QPaintEvent* /*event*/) {
  const QImage& picture = PictureImage(CurrentPicture());
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture);
}

void CBitmapBtn::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  if (MayLight()) SetHover(true);
}

void CBitmapBtn::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  hover_ = false;
  update();
}

void CBitmapBtn::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  // A drag never lights the button, but one already lit stays lit while held.
  if (!(event->buttons() & Qt::LeftButton) && MayLight()) SetHover(true);
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  hover_ = false;
  update();
}

void CBitmapBtn::SetHover(bool hover) {
  if (hover_ == hover) return;
  hover_ = hover;
  update();
}

bool CBitmapBtn::MayLight() const {
  return window::MayLight(QApplication::activeWindow() != nullptr, isEnabled(),
                          QGuiApplication::mouseButtons() & Qt::LeftButton);
}

}  // namespace zelbo::ui
