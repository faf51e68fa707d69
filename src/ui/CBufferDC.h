#pragma once
// A painter for one paint event that draws into an off-screen picture of the widget's
// size and copies it to the widget in one piece when it goes out of scope, so a
// picture composed of several layers never shows half-drawn.

#include <QPainter>
#include <QPixmap>
#include <QRect>

class QWidget;

namespace zelbo::ui {

class CBufferDC : public QPainter {
 public:
  // Only inside `window`'s paintEvent. With no window it draws nowhere.
  explicit CBufferDC(QWidget* window);
  ~CBufferDC();  // QPainter's destructor is not virtual: never delete one through a QPainter*.
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

  [[nodiscard]] const QRect& ClientRect() const { return clientRect_; }

 private:
  QWidget* window_ = nullptr;
  QRect clientRect_;
  QPixmap buffer_;
};

}  // namespace zelbo::ui
