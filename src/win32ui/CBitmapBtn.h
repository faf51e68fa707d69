#pragma once
// A push button drawn entirely from four pictures: normal, pointer over it, held down
// and disabled. An owner-drawn BUTTON child: the parent hands it WM_DRAWITEM, and its
// own messages pass through here first for the hover lighting (WM_MOUSEMOVE and
// TrackMouseEvent's WM_MOUSELEAVE) and the hand-shaped pointer. The lighting follows
// window::MayLight: only while the program is active, for an enabled button, and not
// during a drag. The keyboard's Tab key skips it.

#include <array>

#include "platform/win32/WindowsApi.h"
#include "win32ui/UiResources.h"
#include "window/Buttons.h"

namespace zelbo::win32ui {

class CBitmapBtn {
 public:
  using Picture = window::Picture;

  CBitmapBtn() = default;
  ~CBitmapBtn();
  CBitmapBtn(const CBitmapBtn&) = delete;
  CBitmapBtn& operator=(const CBitmapBtn&) = delete;

  // Makes the child of `parent` with control number `controlId` at `place` (client
  // pixels); false when it cannot be made.
  bool Create(HWND parent, int controlId, const RECT& place, const char* caption);
  [[nodiscard]] HWND Handle() const { return window_; }

  // Four bitmap resource numbers. Drops the hover lighting; does not repaint.
  void SetBitmaps(int normal, int hover, int pressed, int disabled);
  void SetPictures(const window::PictureSet& set) { SetBitmaps(set.normal, set.hover, set.pressed, set.disabled); }
  void Enable(bool enabled);
  [[nodiscard]] bool IsEnabled() const;
  void Redraw() const;

  [[nodiscard]] bool Hover() const { return hover_; }
  // The picture a paint shows now, first match wins: held down, hover, disabled, normal.
  [[nodiscard]] Picture CurrentPicture() const;
  // Draws for the parent's WM_DRAWITEM.
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SetHover(bool hover);
  [[nodiscard]] bool MayLight(bool leftButtonHeld) const;

  HWND window_ = nullptr;
  WNDPROC buttonProcedure_ = nullptr;
  bool hover_ = false;
  std::array<GdiBitmap, 4> bitmaps_;
};

}  // namespace zelbo::win32ui
