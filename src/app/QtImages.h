#pragma once
// Between Qt's images (files in and out) and the core's bitmaps.

#include <QImage>

#include "platform/PlatformBitmap.h"

namespace zelbo {

// A 24-bit bitmap of any image Qt has read.
inline PlatformBitmap ToBitmap(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  PlatformBitmap bitmap = PlatformBitmap::Create(image.width(), image.height(), 24);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* in = image.constScanLine(y);
    std::uint8_t* out = bitmap.RowFromTop(y);
    for (int x = 0; x < image.width(); ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return bitmap;
}

inline QImage ToQImage(const PlatformBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Colour c = bitmap.GetPixel(x, y);
      image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  return image;
}

}  // namespace zelbo
