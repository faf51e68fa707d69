/*
 * Subclasses a standard BUTTON: Create stores the object in the window's user data and puts
 * Procedure in front of the button's own procedure, which still gets what isn't answered here.
 * Mouse messages change hover_, a change asks for a repaint, and the parent's WM_DRAWITEM then
 * reaches Draw, which picks one of four bitmaps.
 */
#include "win32ui/CBitmapBtn.h"

namespace zelbo::win32ui {

CBitmapBtn::~CBitmapBtn() {
  // The parent may have destroyed the child already. If not, the window outlives this object, so
  // it gets its old procedure back and loses the pointer to it.
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProcedure_));
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  }
}

bool CBitmapBtn::Create(HWND parent, int controlId, const RECT& place, const char* caption) {
  // No WS_TABSTOP: the Tab key passes the buttons by.
  window_ = CreateWindowExA(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), GetModuleHandleA(nullptr),
                            nullptr);
  if (!window_) return false;
  // Stored before the procedure is swapped, because Procedure looks the object up here. The
  // address must stay valid while the window is subclassed.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  buttonProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CBitmapBtn::Procedure)));
  return true;
}

void CBitmapBtn::SetBitmaps(int normal, int hover, int pressed, int disabled) {
  // Draw uses the Picture value as an index, so this order must match that enumeration.
  bitmaps_ = {LoadBitmapResource(normal), LoadBitmapResource(hover), LoadBitmapResource(pressed),
              LoadBitmapResource(disabled)};
  hover_ = false;
}

void CBitmapBtn::Enable(bool enabled) {
  if (window_) EnableWindow(window_, enabled ? TRUE : FALSE);
  // A disabled window gets no mouse input, so the light is put out here. Once enabled again, the
  // button lights at the next WM_MOUSEMOVE.
  if (!enabled) hover_ = false;
}

bool CBitmapBtn::IsEnabled() const { return window_ && IsWindowEnabled(window_); }

void CBitmapBtn::Redraw() const {
  if (window_) InvalidateRect(window_, nullptr, FALSE);
}

CBitmapBtn::Picture CBitmapBtn::CurrentPicture() const {
  const bool down = window_ && (SendMessageA(window_, BM_GETSTATE, 0, 0) & BST_PUSHED);
  return window::ButtonPicture(down, hover_, IsEnabled());
}

void CBitmapBtn::Draw(const DRAWITEMSTRUCT& item) const {
  const Picture picture = window::ButtonPicture((item.itemState & ODS_SELECTED) != 0, hover_,
                                                (item.itemState & ODS_DISABLED) == 0);
  const GdiBitmap& bitmap = bitmaps_[std::size_t(picture)];
  const SIZE size = bitmap.Size();
  bitmap.Draw(item.hDC, 0, 0, 0, 0, size.cx, size.cy);
}

void CBitmapBtn::SetHover(bool hover) {
  // WM_MOUSEMOVE comes in streams; without this test each one would repaint the button and renew
  // the tracking.
  if (hover_ == hover) return;
  hover_ = hover;
  if (hover) {
    // One WM_MOUSELEAVE when the pointer goes.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    TrackMouseEvent(&track);
  }
  Redraw();
}

bool CBitmapBtn::MayLight(bool leftButtonHeld) const {
  return window::MayLight(GetActiveWindow() != nullptr, IsEnabled(), leftButtonHeld);
}

LRESULT CALLBACK CBitmapBtn::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CBitmapBtn*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      // A drag never lights the button, but one already lit stays lit while held.
      if (!(wParam & MK_LBUTTON) && self->MayLight(false)) self->SetHover(true);
      break;
    case WM_MOUSELEAVE:
    case WM_KILLFOCUS:
      self->SetHover(false);
      break;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
      return TRUE;
    case WM_ERASEBKGND:
      // The picture covers the whole button.
      return 1;
    default:
      break;
  }
  // CallWindowProcA is required because the stored value may be a handle and not a plain function
  // address.
  return CallWindowProcA(self->buttonProcedure_, window, message, wParam, lParam);
}

}  // namespace zelbo::win32ui
