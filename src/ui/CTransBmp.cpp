#include "ui/CTransBmp.h"

#include "ui/CBufferDC.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

bool IsPureWhite(QRgb pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

}  // namespace

CTransBmp::CTransBmp(int resourceNumber) : CTransBmp(LoadBitmapResource(resourceNumber)) {}

// Kept opaque RGB: any alpha a source brings is not part of the picture's colours.
CTransBmp::CTransBmp(const QImage& picture)
    : QImage(picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32)) {}

QBitmap CTransBmp::CreateMask() const {
  if (isNull()) return {};
  // Built bit by bit: set bits are Qt::color1 in a bitmap, whatever colours an image's
  // table would suggest.
  QImage bits(size(), QImage::Format_MonoLSB);
  bits.setColorCount(2);
  bits.setColor(0, QColor(Qt::color0).rgb());
  bits.setColor(1, QColor(Qt::color1).rgb());
  bits.fill(0);
  for (int y = 0; y < height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(constScanLine(y));
    for (int x = 0; x < width(); ++x)
      if (IsPureWhite(line[x])) bits.setPixel(x, y, 1);
  }
  return QBitmap::fromImage(bits);
}

void CTransBmp::DrawTransparent(QPainter& painter, int x, int y) const {
  if (isNull() || !painter.isActive()) return;
  // Pure white becomes fully transparent; every other pixel stays fully opaque, so
  // drawing over anything leaves exactly the picture or exactly the destination.
  QImage keyed = convertToFormat(QImage::Format_ARGB32);
  for (int row = 0; row < keyed.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
    for (int column = 0; column < keyed.width(); ++column)
      line[column] = IsPureWhite(line[column]) ? 0u : (line[column] | 0xFF000000u);
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QPoint(x, y), keyed);
  painter.restore();
}

void CTransBmp::Draw(CBufferDC& dc, int x, int y) const { DrawTransparent(dc, x, y); }

}  // namespace zelbo::ui
