#pragma once
// The window's artwork on GDI: bitmaps compiled into the program as resources by
// number (WindowArtwork.rc, made by the build from res/), and one way to draw
// them.

#include "platform/win32/WindowsApi.h"

namespace zelbo::win32ui {

// An owned bitmap, deleted with its holder; null when the resource is missing.
class GdiBitmap {
 public:
  GdiBitmap() = default;
  explicit GdiBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
  ~GdiBitmap() { Reset(); }
  GdiBitmap(GdiBitmap&& other) noexcept : bitmap_(other.bitmap_) { other.bitmap_ = nullptr; }
  GdiBitmap& operator=(GdiBitmap&& other) noexcept;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;

  void Reset();
  [[nodiscard]] HBITMAP Handle() const { return bitmap_; }
  [[nodiscard]] explicit operator bool() const { return bitmap_ != nullptr; }
  // The bitmap's size in pixels; {0, 0} for none.
  [[nodiscard]] SIZE Size() const;
  // Copies the part at (sourceX, sourceY) of `width` by `height` pixels, opaque, to
  // (x, y) of `dc`. Nothing for a null bitmap.
  void Draw(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) const;

 private:
  HBITMAP bitmap_ = nullptr;
};

// Bitmap resource `number` of this program as a device-independent section, so that
// its pixels reach the screen as they are in the file.
[[nodiscard]] GdiBitmap LoadBitmapResource(int number);

}  // namespace zelbo::win32ui
