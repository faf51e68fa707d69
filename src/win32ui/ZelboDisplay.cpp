/*
 * Draws the status panel as a child window and paints only when the picture has changed.
 * SetStateCode and ShowHint update panel_ and queue one message to the window; when it arrives,
 * the panel is asked whether it needs a paint, and only then is the window invalidated. OnPaint
 * lays the skin down and the panel's pictures over it. The window reaches its object through
 * GWLP_USERDATA, set at WM_NCCREATE and cleared when either side goes first.
 */
#include "win32ui/ZelboDisplay.h"

#include "win32ui/CBufferDC.h"
#include "window/Skin.h"

namespace zelbo::win32ui {
namespace {

constexpr char ClassName[] = "ZelboDisplay";
// Posted to the panel itself: decide whether the state and hint handed over need a paint.
constexpr UINT RepaintMessage = WM_APP + 1;
constexpr COLORREF White = RGB(255, 255, 255);

}  // namespace

void CTransBmp::DrawTransparent(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  const SIZE size = bitmap_.Size();
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, bitmap_.Handle());
  TransparentBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, White);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

ZelboDisplay::ZelboDisplay() : background_(LoadBitmapResource(window::SkinBitmap)) {
  // Loads the pictures in the order of window::PanelPicture, so that OnPaint can use a picture's
  // value as its index.
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = CTransBmp(window::PanelBitmap(window::PanelPicture(i)));
}

ZelboDisplay::~ZelboDisplay() {
  if (window_) {
    // Cut before the window is destroyed, so that the messages sent meanwhile get the default
    // handling and not an object being torn down. If the parent destroyed the window earlier,
    // WM_NCDESTROY has already made window_ null and this is skipped.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool ZelboDisplay::Create(HWND parent, const RECT& place) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &ZelboDisplay::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = ClassName;
  RegisterClassA(&windowClass);  // again harmlessly
  window_ = CreateWindowExA(0, ClassName, "", WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(window::IdDisplay)), instance, this);
  return window_ != nullptr;
}

void ZelboDisplay::Move(const RECT& place) const {
  if (window_)
    MoveWindow(window_, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

void ZelboDisplay::Show(bool shown) const {
  if (window_) ShowWindow(window_, shown ? SW_SHOWNA : SW_HIDE);
}

void ZelboDisplay::SetStateCode(const std::string& code) {
  panel_.SetStateCode(code);
  RequestRepaint();
}

void ZelboDisplay::ShowHint(const MoveList& moves) {
  panel_.ShowHint(moves);
  RequestRepaint();
}

void ZelboDisplay::RequestRepaint() {
  // One queued message serves any number of changes. If posting fails the flag stays false, and
  // the next change tries again.
  if (repaintQueued_ || !window_) return;
  // Decided once the caller is done: the controller hands over a state and then its
  // hint, and the two together often give the very picture already on the screen.
  repaintQueued_ = PostMessageA(window_, RepaintMessage, 0, 0) != 0;
}

void ZelboDisplay::OnPaint() {
  CBufferDC buffer(window_);
  const HDC dc = buffer.Dc();
  const RECT& client = buffer.ClientRect();
  ++paints_;
  // The skin goes first because it is opaque and would cover the pictures.
  background_.Draw(dc, 0, 0, window::PanelSkinOffset.x, window::PanelSkinOffset.y, client.right, client.bottom);
  for (const window::PlacedPicture& placed : panel_.Paint())
    pictures_[std::size_t(placed.picture)].DrawTransparent(dc, placed.at.x, placed.at.y);
}

LRESULT CALLBACK ZelboDisplay::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ZelboDisplay*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    // CreateWindowExA sends messages before it returns, so window_ is set here for handlers that
    // run before Create can assign it.
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ZelboDisplay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_PAINT:
        self->OnPaint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // every paint covers the whole panel
      case RepaintMessage:
        // Cleared as the message is handled, so a later change can queue another. Left true, it
        // would stop all further repaints.
        self->repaintQueued_ = false;
        if (self->panel_.NeedsRepaint()) InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace zelbo::win32ui
