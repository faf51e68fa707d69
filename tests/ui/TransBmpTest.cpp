/*
 * Checks that a picture drawn with pure white as its see-through colour leaves the destination
 * alone at those pixels and covers it elsewhere. A small picture of white and almost white colours
 * is painted on a filled canvas, and each canvas pixel is compared with the picture or the
 * background. The same picture then goes through a buffered paint device in a widget, whose
 * rendering must equal a canvas painted directly.
 */
#include "ui/CTransBmp.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/ui/Rendering.h"
#include "ui/CBufferDC.h"

namespace zelbo::ui {
namespace {

const QRgb Background = qRgb(10, 20, 30);

// One row of colours at and around pure white; only the first is see-through.
QImage NearWhiteRow() {
  const QRgb colours[] = {qRgb(255, 255, 255), qRgb(254, 255, 255), qRgb(255, 254, 255), qRgb(255, 255, 254),
                          qRgb(0, 0, 0),       qRgb(200, 0, 0),     qRgb(255, 255, 255), qRgb(1, 2, 3)};
  QImage picture(8, 2, QImage::Format_RGB32);
  for (int x = 0; x < 8; ++x) {
    picture.setPixel(x, 0, colours[x]);
    // The second row mirrors the first: the whites at x 0 and 6 land at 7 and 1, so a row drawn in
    // the wrong place shows up.
    picture.setPixel(x, 1, colours[7 - x]);
  }
  return picture;
}

QImage Canvas(int width, int height) {
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(Background);
  return canvas;
}

TEST(TransBmp, OnlyPureWhiteLeavesTheDestination) {
  const CTransBmp picture(NearWhiteRow());
  // The 8x2 picture at (3, 2) covers x 3 to 10 and y 2 to 3, which leaves background on all four
  // sides to catch stray painting.
  QImage canvas = Canvas(12, 6);
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    picture.DrawTransparent(painter, 3, 2);
  }
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const QPoint inPicture(x - 3, y - 2);
      QRgb expected = Background;
      if (picture.rect().contains(inPicture) && picture.pixel(inPicture) != qRgb(255, 255, 255))
        expected = picture.pixel(inPicture);
      EXPECT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
    }
}

TEST(TransBmp, MaskIsSetExactlyAtPureWhite) {
  const CTransBmp picture(NearWhiteRow());
  const QImage mask = test::Rgb32(picture.CreateMask().toImage());
  ASSERT_EQ(mask.size(), picture.size());
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const bool white = picture.pixel(x, y) == qRgb(255, 255, 255);
      EXPECT_EQ(mask.pixel(x, y), QColor(white ? Qt::color1 : Qt::color0).rgb()) << x << "," << y;
    }
}

TEST(TransBmp, EmptyOrMissingPictureDrawsNothing) {
  const CTransBmp pictures[] = {CTransBmp(), CTransBmp(QImage()), CTransBmp(999)};
  for (const CTransBmp& picture : pictures) {
    EXPECT_TRUE(picture.isNull());
    QImage canvas = Canvas(4, 4);
    {
      QPainter painter(&canvas);
      picture.DrawTransparent(painter, 0, 0);
    }
    EXPECT_EQ(canvas, Canvas(4, 4));
  }
}

// A widget that paints through the buffer: a filled background and the picture on it.
class BufferedWidget : public QWidget {
 public:
  QRect clientRect;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    CBufferDC dc(this);
    clientRect = dc.ClientRect();
    dc.fillRect(dc.ClientRect(), QColor(Background));
    CTransBmp(NearWhiteRow()).Draw(dc, 5, 1);
  }
};

TEST(BufferDC, WidgetShowsWhatWasDrawnThroughIt) {
  BufferedWidget widget;
  widget.resize(20, 10);
  const QImage shown = test::Rendered(widget);
  EXPECT_EQ(widget.clientRect, QRect(0, 0, 20, 10));

  QImage expected = Canvas(20, 10);
  {
    QPainter painter(&expected);
    CTransBmp(NearWhiteRow()).DrawTransparent(painter, 5, 1);
  }
  EXPECT_EQ(shown, expected);
}

TEST(BufferDC, WithoutAWindowItPaintsNowhere) {
  // With no window the device stays inactive, and drawing to it must simply return.
  CBufferDC dc(nullptr);
  EXPECT_FALSE(dc.isActive());
  EXPECT_TRUE(dc.ClientRect().isNull());
  CTransBmp(NearWhiteRow()).Draw(dc, 0, 0);
}

}  // namespace
}  // namespace zelbo::ui
