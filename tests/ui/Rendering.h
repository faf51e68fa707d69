#pragma once
// Reading back what a widget paints, as plain 32-bit RGB pixels.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace zelbo::ui::test {

inline QImage Rendered(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline QImage Rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The pixels where two renders of the same widget differ.
inline QRect ChangedArea(const QImage& before, const QImage& after) {
  QRect changed;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  return changed;
}

}  // namespace zelbo::ui::test
