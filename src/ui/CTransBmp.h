#pragma once
// A picture that draws itself with pure white (255, 255, 255) as its only transparent
// colour: every other pixel, however close to white, is drawn.

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace zelbo::ui {

class CBufferDC;

class CTransBmp : public QImage {
 public:
  CTransBmp() = default;
  // The bitmap resource with this number; empty (draws nothing) when there is none.
  explicit CTransBmp(int resourceNumber);
  explicit CTransBmp(const QImage& picture);

  [[nodiscard]] QSize GetSize() const { return size(); }
  // One bit per pixel, set (Qt::color1) where the picture is pure white.
  [[nodiscard]] QBitmap CreateMask() const;
  // Draws the picture with its top-left corner at (x, y), leaving the destination as
  // it was wherever the picture is pure white.
  void DrawTransparent(QPainter& painter, int x, int y) const;
  void Draw(CBufferDC& dc, int x, int y) const;
};

}  // namespace zelbo::ui
