/*
 * Runs one modal dialog from a resource template and gives it its texts, places and fonts while
 * WM_INITDIALOG is handled. The object sits on the caller's stack; its address travels through the
 * dialog's creation parameter into DWLP_USER, where the static procedure finds it for each later
 * message. Setup stores the two link areas, and painting, cursor choice and clicks all read those
 * same rectangles. The long notices are owner-drawn controls, measured and painted with one shared
 * format and one shared inner rectangle, so what was found to fit is what gets drawn.
 */
#include "win32ui/AboutDialog.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/WideText.h"
#include "support/UrlOpener.h"
#include "win32ui/DialogIds.h"
#include "win32ui/DialogPlace.h"
#include "window/About.h"
#include "window/StatusTexts.h"

namespace zelbo::win32ui {
namespace {

using Layout = window::AboutLayout;

// Between a notice's frame and its text, in pixels at 96 dots per inch.
constexpr int NoticeMargin = 2;
// How a notice is drawn. Not clipped to the margin: a font of a set width may draw a
// line a pixel or two wider than it measured it (Wine's does), and the margin has room
// for that.
constexpr UINT NoticeFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP;

COLORREF ToColorRef(Colour colour) { return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

class AboutBox {
 public:
  AboutBox() = default;
  ~AboutBox();
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK Procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void LayOut();
  void MakeFonts();
  void OnPaint();
  void DrawNotice(const DRAWITEMSTRUCT& item) const;
  // Where a notice's text goes inside its frame.
  [[nodiscard]] RECT NoticeText(HWND notice) const;
  // Both notices take no more lines in the small font than their places hold.
  [[nodiscard]] bool NoticesFit() const;
  [[nodiscard]] window::Link LinkAt(POINT client) const;
  // A place of the layout in the box's pixels.
  [[nodiscard]] RECT Pixels(const window::DialogPlace& place) const;
  [[nodiscard]] HWND Item(int id) const { return GetDlgItem(box_, id); }

  HWND owner_ = nullptr;
  HWND box_ = nullptr;
  HICON icon_ = nullptr;
  HFONT smallFont_ = nullptr;
  HFONT linkFont_ = nullptr;
  Rect websiteArea_;
  Rect contactArea_;
};

AboutBox::~AboutBox() {
  // The modal call has returned by now, so no control still uses these handles. WM_SETFONT and
  // STM_SETICON don't pass ownership to the control, and an icon loaded without LR_SHARED has to
  // be destroyed by its loader.
  if (icon_) DestroyIcon(icon_);
  for (const HFONT font : {smallFont_, linkFont_})
    if (font) DeleteObject(font);
}

void AboutBox::Run(HWND owner) {
  owner_ = owner;
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, &Procedure,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK AboutBox::Procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages such as WM_SETFONT come before WM_INITDIALOG, while DWLP_USER is still zero; they
  // take the null path below and get default handling.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<AboutBox*>(lParam);
    SetWindowLongPtrW(box, DWLP_USER, lParam);
    self->box_ = box;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(box, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR AboutBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID != IDC_LEGAL_WARNING && item.CtlID != IDC_TRADEMARK_NOTICE) return FALSE;
      DrawNotice(item);
      return TRUE;
    }
    case WM_SETCURSOR: {
      // The wParam names the window under the pointer. Child controls and the frame keep their own
      // cursor, since only the box's own client area is tested for links.
      if (reinterpret_cast<HWND>(wParam) != box_ || LOWORD(lParam) != HTCLIENT) return FALSE;
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(box_, &at);
      if (LinkAt(at) == window::Link::None) return FALSE;
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
      // For this message a dialog procedure's return value only says that it was handled; the
      // result the sender sees is taken from DWLP_MSGRESULT.
      SetWindowLongPtrW(box_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      const window::Link link = LinkAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (link != window::Link::None) support::OpenUrl(window::LinkAddress(link));
      return TRUE;
    }
    case WM_COMMAND:
      // Esc and the close button arrive as IDCANCEL too, so this one line covers every usual way
      // of closing the box.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(box_, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

void AboutBox::OnInit() {
  SetWindowTextW(box_, Wide(window::AboutTitle).c_str());
  const std::pair<int, const char*> texts[] = {
      {IDC_ABOUT_NAME, window::MainWindowTitle},     {IDC_ABOUT_NOTICE, window::MakersNotice},
      {IDC_CONTACT_HEADING, window::ContactHeading}, {IDC_WEBSITE_HEADING, window::WebsiteHeading},
      {IDC_LEGAL_WARNING, window::LegalWarning},     {IDC_TRADEMARK_NOTICE, window::TrademarkNotice}};
  for (const auto& [id, text] : texts) SetDlgItemTextW(box_, id, Wide(text).c_str());
  // The order matters: MakeFonts measures the notices, so their texts must already be set and
  // their controls must already have their final size.
  LayOut();
  MakeFonts();
  // The program's icon at the size the screen's scale gives a large icon.
  const int size = ScaledForWindow(box_, 32);
  icon_ = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  // The static control keeps this handle and not a copy, so icon_ must live as long as the box.
  SendMessageW(Item(IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  OpenOverOwner(box_, owner_);
}

RECT AboutBox::Pixels(const window::DialogPlace& place) const {
  // MapDialogRect converts edges, not sizes, so the far edges are added up in dialog units first.
  // With a base width of 6 pixels to 4 units, x 10 and width 20 become the edges 15 and 45.
  RECT r{place.x, place.y, place.x + place.width, place.y + place.height};
  MapDialogRect(box_, &r);
  return r;
}

void AboutBox::LayOut() {
  const std::pair<int, window::DialogPlace> places[] = {
      {IDC_ABOUT_ICON, Layout::Icon},           {IDC_ABOUT_NAME, Layout::Name},
      {IDC_ABOUT_NOTICE, Layout::Notice},       {IDOK, Layout::Ok},
      {IDC_CONTACT_HEADING, Layout::ContactTitle}, {IDC_WEBSITE_HEADING, Layout::WebsiteTitle},
      {IDC_CONTACT_LINK, Layout::ContactLink},  {IDC_WEBSITE_LINK, Layout::WebsiteLink},
      {IDC_LEGAL_WARNING, Layout::Legal},       {IDC_TRADEMARK_NOTICE, Layout::Trademark}};
  for (const auto& [id, place] : places) {
    const RECT r = Pixels(place);
    MoveWindow(Item(id), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  }
  // Layout::Box is the client area. The frame and caption are added around it, which can make left
  // and top negative, so the window's size is taken from the differences and the position is left
  // alone.
  RECT outer = Pixels(Layout::Box);
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(box_, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(box_, GWL_EXSTYLE)));
  SetWindowPos(box_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  websiteArea_ = RectOf(Pixels(Layout::WebsiteLink));
  contactArea_ = RectOf(Pixels(Layout::ContactLink));
}

void AboutBox::MakeFonts() {
  LOGFONTW face{};
  // If the box has no font of its own, WM_GETFONT gives null and face stays zeroed, which leaves
  // the choice of face to the font mapper.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box_, WM_GETFONT, 0, 0)), sizeof face, &face);
  // The links in the box's own font, underlined.
  LOGFONTW link = face;
  link.lfUnderline = TRUE;
  linkFont_ = CreateFontIndirectW(&link);
  // The two long notices in a light font a little smaller than the box's. Pixels
  // rounded at the screen's scale may make it a little wider than the box's dialog
  // units grew; then it goes down a pixel at a time until both notices fit.
  const int height = ScaledForWindow(box_, window::NoticeFontPixels);
  // A height of 12 tries 12, 11, 10 and 9 pixels, as 12 * 3 / 4 is 9. The last font made stays in
  // use even when the notices don't fit in it.
  for (int pixels = height; pixels >= height * 3 / 4; --pixels) {
    // The previous try can be deleted here because NoticesFit has deselected it and no control has
    // been given it yet.
    if (smallFont_) DeleteObject(smallFont_);
    LOGFONTW small = face;
    // A negative height asks for the height of the characters; a positive one would include the
    // internal leading and give smaller letters.
    small.lfHeight = -pixels;
    small.lfWidth = MulDiv(pixels, window::NoticeFontWidth, window::NoticeFontPixels);
    small.lfWeight = FW_EXTRALIGHT;
    smallFont_ = CreateFontIndirectW(&small);
    if (NoticesFit()) break;
  }
  for (const int id : {IDC_LEGAL_WARNING, IDC_TRADEMARK_NOTICE})
    SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(smallFont_), FALSE);
}

// NoticesFit and DrawNotice both take their rectangle from here; a margin changed in only one of
// them would make the fit test wrong. At 96 dots per inch a client area of 100 by 40 gives 2, 2,
// 98, 38.
RECT AboutBox::NoticeText(HWND notice) const {
  RECT place{};
  GetClientRect(notice, &place);
  const int margin = ScaledForWindow(box_, NoticeMargin);
  InflateRect(&place, -margin, -margin);
  return place;
}

bool AboutBox::NoticesFit() const {
  const HDC dc = GetDC(box_);
  const HGDIOBJ previous = SelectObject(dc, smallFont_);
  bool fit = true;
  for (const int id : {IDC_LEGAL_WARNING, IDC_TRADEMARK_NOTICE}) {
    const RECT place = NoticeText(Item(id));
    RECT needed = place;
    const std::wstring text = WindowText(Item(id));
    // With DT_CALCRECT nothing is drawn: the text is wrapped at the given width and the bottom
    // edge moves to the end of the last line, hence the comparison of bottoms.
    DrawTextW(dc, text.c_str(), int(text.size()), &needed, NoticeFormat | DT_CALCRECT);
    fit = fit && needed.bottom <= place.bottom;
  }
  // The font must leave the DC before the next round of MakeFonts deletes it.
  SelectObject(dc, previous);
  ReleaseDC(box_, dc);
  return fit;
}

window::Link AboutBox::LinkAt(POINT client) const {
  return window::LinkAt({int(client.x), int(client.y)}, websiteArea_, contactArea_);
}

void AboutBox::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(box_, &paint);
  const HGDIOBJ previous = SelectObject(dc, linkFont_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(window::LinkColour));
  // The text is centred in the same rectangle LinkAt tests, so the whole area reacts to the
  // pointer, not just the words.
  for (const auto& [area, link] :
       {std::pair{websiteArea_, window::Link::Website}, std::pair{contactArea_, window::Link::Contact}}) {
    RECT r{area.left, area.top, area.right, area.bottom};
    DrawTextW(dc, Wide(window::LinkText(link)).c_str(), -1, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, previous);
  EndPaint(box_, &paint);
}

// A notice in its sunken frame, in the small font, centred both ways with a margin
// inside the frame.
void AboutBox::DrawNotice(const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  RECT place = NoticeText(item.hwndItem);
  const std::wstring text = WindowText(item.hwndItem);
  const HGDIOBJ previous = SelectObject(item.hDC, smallFont_);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  RECT needed = place;
  DrawTextW(item.hDC, text.c_str(), int(text.size()), &needed, NoticeFormat | DT_CALCRECT);
  // DT_VCENTER works only for single lines, so the wrapped text is measured and moved down by half
  // the spare height: 36 pixels of room and 26 of text give 5. Text taller than its place starts
  // at the top and runs over the bottom.
  place.top += std::max(0, int((place.bottom - place.top) - (needed.bottom - needed.top)) / 2);
  DrawTextW(item.hDC, text.c_str(), int(text.size()), &place, NoticeFormat);
  SelectObject(item.hDC, previous);
}

}  // namespace

// Returns only after the box is closed; the fonts and the icon are freed as the local object goes.
void RunAboutBox(HWND owner) {
  AboutBox box;
  box.Run(owner);
}

}  // namespace zelbo::win32ui
