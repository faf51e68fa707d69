/*
 * Keeps GDI bitmaps under a single owner: LoadBitmapResource wraps the loaded handle, moves pass
 * it on, and Reset deletes it. A failed load gives a null bitmap, which measures and draws as
 * nothing.
 */
#include "win32ui/UiResources.h"

namespace zelbo::win32ui {

GdiBitmap& GdiBitmap::operator=(GdiBitmap&& other) noexcept {
  if (this != &other) {
    // Deletes the bitmap held so far, which would leak once overwritten.
    Reset();
    bitmap_ = other.bitmap_;
    other.bitmap_ = nullptr;
  }
  return *this;
}

void GdiBitmap::Reset() {
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
}

SIZE GdiBitmap::Size() const {
  BITMAP info{};
  if (!bitmap_ || !GetObjectA(bitmap_, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void GdiBitmap::Draw(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) const {
  if (!bitmap_) return;
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, bitmap_);
  BitBlt(dc, x, y, width, height, memory, sourceX, sourceY, SRCCOPY);
  // A bitmap can be selected into only one context at a time, so it is released before the context
  // goes.
  SelectObject(memory, previous);
  DeleteDC(memory);
}

GdiBitmap LoadBitmapResource(int number) {
  return GdiBitmap(static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number), IMAGE_BITMAP,
                                                   0, 0, LR_CREATEDIBSECTION)));
}

}  // namespace zelbo::win32ui
