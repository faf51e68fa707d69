/*
 * Brackets one paint: the constructor begins it and prepares a client-sized bitmap to draw on, and
 * the destructor copies that to the window in one step and ends it.
 */
#include "win32ui/CBufferDC.h"

namespace zelbo::win32ui {

CBufferDC::CBufferDC(HWND window) : window_(window) {
  BeginPaint(window_, &paint_);
  GetClientRect(window_, &client_);
  if (!paint_.hdc || client_.right <= 0 || client_.bottom <= 0) return;
  buffer_ = CreateCompatibleBitmap(paint_.hdc, client_.right, client_.bottom);
  if (!buffer_) return;
  memory_ = CreateCompatibleDC(paint_.hdc);
  if (!memory_) return;
  previous_ = SelectObject(memory_, buffer_);
  // Whatever is left unpainted shows the window's face colour, never stale memory.
  FillRect(memory_, &client_, GetSysColorBrush(COLOR_BTNFACE));
}

CBufferDC::~CBufferDC() {
  // Null when setup stopped early; then nothing is copied, but EndPaint still runs.
  if (memory_) {
    BitBlt(paint_.hdc, 0, 0, client_.right, client_.bottom, memory_, 0, 0, SRCCOPY);
    SelectObject(memory_, previous_);
    DeleteDC(memory_);
  }
  if (buffer_) DeleteObject(buffer_);
  EndPaint(window_, &paint_);
}

}  // namespace zelbo::win32ui
