#pragma once
// The device context of one WM_PAINT that draws into an off-screen bitmap of the
// client area's size and copies it to the window in one BitBlt when it goes out of
// scope, so a picture composed of several layers never shows half-drawn.

#include "platform/win32/WindowsApi.h"

namespace zelbo::win32ui {

class CBufferDC {
 public:
  // Only while handling WM_PAINT of `window`: it begins and ends the paint.
  explicit CBufferDC(HWND window);
  ~CBufferDC();
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

  // Where to draw: the buffer, or the window's own DC when no buffer could be made.
  [[nodiscard]] HDC Dc() const { return memory_ ? memory_ : paint_.hdc; }
  [[nodiscard]] const RECT& ClientRect() const { return client_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  RECT client_{};
  HDC memory_ = nullptr;
  HBITMAP buffer_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace zelbo::win32ui
