/*
 * Runs a fixed-size top-level window that paints one skin picture with status texts over it and
 * hosts four owner-drawn buttons. Create registers the class, makes the window hidden, corrects
 * its client size, and lets OnInitDialog place the text slots and make the buttons before anything
 * shows. Procedure ties the window handle to the object and passes messages to the virtual
 * OnMessage, which paints or hands a button its draw request. The setters only store state and
 * invalidate, so the drawing itself happens in OnPaint or in the buttons.
 */
#include "win32ui/CSkinDialog.h"

#include "win32ui/CBufferDC.h"
#include "window/Buttons.h"

namespace zelbo::win32ui {
namespace {

constexpr char SkinClassName[] = "ZelboSkinDialog";
// A fixed-size window with a caption, a system menu and a minimise box.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

RECT ToRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The colour a Colour is, as GDI takes it: both keep red in the low byte.
COLORREF ToColorRef(Colour colour) { return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace

const char* CSkinDialog::ClassName() { return SkinClassName; }

CSkinDialog::CSkinDialog(int skinBitmap) : skin_(LoadBitmapResource(skinBitmap)) {}

// Detaching the object first sends the messages of DestroyWindow to the default procedure, so
// neither OnMessage nor onDestroyed runs on a half-destroyed object. When the window has already
// gone, window_ is null and only the font is left to delete.
CSkinDialog::~CSkinDialog() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (textFont_) DeleteObject(textFont_);
}

bool CSkinDialog::Create(const char* title, POINT clientOrigin, HMENU menu, bool show) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &CSkinDialog::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = SkinClassName;
  RegisterClassA(&windowClass);  // again harmlessly

  RECT outer{clientOrigin.x, clientOrigin.y, clientOrigin.x + window::SkinSize.width,
             clientOrigin.y + window::SkinSize.height};
  // Turns the wanted client rectangle into the outer one, so the client corner lands on
  // clientOrigin. It allows for a menu bar of one line only; FitClientArea below corrects the
  // height when the bar wraps.
  AdjustWindowRectEx(&outer, Style, menu != nullptr, 0);
  // Style lacks WS_VISIBLE, so the window stays hidden while it is resized and filled. The last
  // argument reaches Procedure with WM_NCCREATE, which sets window_ before this call returns.
  window_ = CreateWindowExA(0, SkinClassName, title, Style, outer.left, outer.top, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, menu, instance, this);
  if (!window_) return false;
  FitClientArea({window::SkinSize.width, window::SkinSize.height});
  if (!OnInitDialog()) return false;
  if (show) {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
  return true;
}

void CSkinDialog::FitClientArea(SIZE client) const {
  if (!window_) return;
  // Twice at most: the first pass finds how many lines the menu bar takes at the new
  // width, which the window's first size may have had wrong.
  for (int pass = 0; pass < 2; ++pass) {
    RECT now{}, outer{};
    GetClientRect(window_, &now);
    if (now.right == client.cx && now.bottom == client.cy) return;
    GetWindowRect(window_, &outer);
    // Adding the difference between wanted and present client size leaves the frame's share
    // untouched: with an outer width of 406, a client width of 390 and 400 wanted, the new outer
    // width is 416.
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + client.cx - now.right,
                 outer.bottom - outer.top + client.cy - now.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

CBitmapBtn* CSkinDialog::Button(int controlId) {
  switch (controlId) {
    case window::IdAutoPlay: return &autoPlayButton;
    case window::IdPlayHint: return &playHintButton;
    case window::IdShowHint: return &showHintButton;
    case window::IdCollapse: return &collapseButton;
    default: return nullptr;
  }
}

bool CSkinDialog::SetStatusText(unsigned slot, const std::string& text, bool redraw) {
  // The slot is unsigned, so a negative number arrives as a huge one and is refused as well.
  if (slot >= SlotCount) return false;
  statusTexts_[slot] = text;
  // No erase is needed: OnPaint lays the skin down again beneath the slot, which removes the old
  // text.
  if (redraw && window_) InvalidateRect(window_, &textRects_[slot], FALSE);
  return true;
}

std::string CSkinDialog::StatusText(unsigned slot) const { return slot < SlotCount ? statusTexts_[slot] : ""; }

RECT CSkinDialog::TextRect(unsigned slot) const { return slot < SlotCount ? textRects_[slot] : RECT{}; }

// The look also depends on `expanded`, so this has to be called again after that changes.
void CSkinDialog::SetAutoPlayLook(bool playing) {
  const window::AutoPlayLook look = window::AutoPlayLookFor(playing, expanded);
  autoPlayButton.SetPictures(look.autoPlay);
  showHintButton.Enable(look.showHintEnabled);
  playHintButton.Enable(look.playHintEnabled);
  for (CBitmapBtn* button : {&autoPlayButton, &showHintButton, &playHintButton}) button->Redraw();
}

// Changes the pictures only; the member `expanded` is left as it is.
void CSkinDialog::SetCollapseLook(bool isExpanded) {
  collapseButton.SetPictures(window::CollapseButtonPictures(isExpanded));
  collapseButton.Redraw();
}

bool CSkinDialog::OnInitDialog() {
  expanded = true;
  // Read after FitClientArea has run, so the slots are placed for the corrected size.
  RECT client{};
  GetClientRect(window_, &client);
  ComputeTextRects(client.right, client.bottom);
  for (const window::StartLook& look : window::StartLooks) {
    CBitmapBtn* button = Button(look.controlId);
    const char* caption = look.controlId == window::IdAutoPlay   ? window::AutoPlayCaption
                          : look.controlId == window::IdPlayHint ? window::PlayHintCaption
                          : look.controlId == window::IdShowHint ? window::ShowHintCaption
                                                                 : window::CollapseLookFor(true, false).caption;
    // Button() must know every id in StartLooks, as its result is used unchecked. The first button
    // that fails ends the start, and Create then returns false.
    if (!button->Create(window_, look.controlId, ToRect(window::ButtonPlace(look.controlId)), caption)) return false;
    button->SetPictures(look.pictures);
  }
  return true;
}

void CSkinDialog::OnPaint() {
  CBufferDC buffer(window_);
  const HDC dc = buffer.Dc();
  const RECT& client = buffer.ClientRect();
  if (client.right <= 0 || client.bottom <= 0) return;

  // Past the skin's edges (a window larger than the artwork) the skin's bottom-left
  // colour carries on, so the window never shows a broken corner.
  if (skin_) {
    // The bitmap is selected into a temporary DC just to read the pixel in column 0 of its last
    // row. It is taken out again before skin_.Draw, because GDI allows a bitmap in only one DC at
    // a time.
    const SIZE size = skin_.Size();
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, skin_.Handle());
    const HBRUSH edge = CreateSolidBrush(GetPixel(memory, 0, size.cy - 1));
    FillRect(dc, &client, edge);
    DeleteObject(edge);
    SelectObject(memory, previous);
    DeleteDC(memory);
    skin_.Draw(dc, 0, 0, 0, SkinSourceRow(), client.right, client.bottom);
  }

  // Made at the first paint and kept for later ones; the destructor deletes it. The negative
  // height asks for that character height, not the height of the whole cell.
  if (!textFont_) {
    LOGFONTA face{};
    face.lfHeight = -window::TextPixelSize(window::TextPoints);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(face.lfFaceName, window::TextFace, LF_FACESIZE);
    textFont_ = CreateFontIndirectA(&face);
  }
  const HGDIOBJ previousFont = SelectObject(dc, textFont_);
  SetBkMode(dc, TRANSPARENT);
  for (unsigned slot = 0; slot < SlotCount; ++slot) {
    if (statusTexts_[slot].empty()) continue;
    // A copy, because DrawTextA takes a rectangle it may write to.
    RECT rect = textRects_[slot];
    SetTextColor(dc, ToColorRef(window::SlotColour(int(slot))));
    DrawTextA(dc, statusTexts_[slot].c_str(), int(statusTexts_[slot].size()), &rect,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Takes textFont_ out of the DC before the buffer is copied and released, so the font is
  // selected nowhere when it is deleted.
  SelectObject(dc, previousFont);
}

void CSkinDialog::ComputeTextRects(int width, int height) {
  const auto rects = window::SlotRects({width, height});
  for (std::size_t slot = 0; slot < rects.size(); ++slot) textRects_[slot] = ToRect(rects[slot]);
}

LRESULT CSkinDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // The skin covers the whole client area.
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // A control id that is none of the four buttons falls through to the default procedure.
      if (CBitmapBtn* button = Button(int(item->CtlID))) {
        button->Draw(*item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK CSkinDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CSkinDialog*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Null for messages that come before WM_NCCREATE, and after the object has been detached.
  auto* self = reinterpret_cast<CSkinDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  // The last message a window gets. The object is detached and window_ cleared before the
  // callback, so Handle() is already null there; afterwards only the local handle is used, not the
  // object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    if (self->onDestroyed) self->onDestroyed();
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return self->OnMessage(message, wParam, lParam);
}

}  // namespace zelbo::win32ui
