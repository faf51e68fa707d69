#include "win32ui/CNewsStrip.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "news/TickerFile.h"
#include "platform/win32/WinHttpNewsFetch.h"
#include "win32ui/CBufferDC.h"
#include "window/Skin.h"

namespace zelbo::win32ui {
namespace {

constexpr wchar_t ClassName[] = L"ZelboNewsStrip";
constexpr UINT_PTR ScrollTimer = 1;
constexpr UINT_PTR RebuildTimer = 2;
// Posted to itself, so that the strip ends from the message loop.
constexpr UINT EndMessage = WM_APP + 1;
// The first prefix measured; each further one is twice as long.
constexpr int FirstMeasured = 32;

COLORREF ToColorRef(Colour colour) { return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// Between the end of the line and its start again when it scrolls round.
const std::wstring Separator(TickerSeparator, TickerSeparator + sizeof(TickerSeparator) - 1);

// The file's text is UTF-8; what is no UTF-8 shows as replacement characters.
std::wstring Utf16(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(std::size_t(std::max(size, 0)), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

// How many leading units of a text of `size` units fit in `width` pixels of `dc`'s
// font; `head(count)` gives its first `count` units. Prefixes twice as long each time
// are measured until one no longer fits, so that only a little more than what fits
// is laid out, however long the text. `laidOut` counts the units measured.
template <typename Head>
int FittingUnits(HDC dc, int size, const Head& head, int width, std::size_t& laidOut) {
  int count = std::min(size, FirstMeasured);
  for (;;) {
    if (count <= 0) return 0;
    const std::wstring measured = head(count);
    laidOut += measured.size();
    int fit = 0;
    SIZE extent{};
    if (!GetTextExtentExPointW(dc, measured.data(), int(measured.size()), width, &fit, nullptr, &extent)) return 0;
    if (fit < count || count >= size) return fit;
    count = std::min(size, count * 2);
  }
}

// The first `count` units of what a paint shows.
std::wstring ShownText(const std::wstring& line, const window::NewsScroll::Paint& paint, int count) {
  const window::ShownPieces pieces = window::PiecesShown(int(line.size()), paint, count, int(Separator.size()));
  std::wstring shown = line.substr(std::size_t(pieces.tailFrom), std::size_t(pieces.tailCount));
  shown.append(Separator, 0, std::size_t(pieces.separatorCount));
  shown.append(line, 0, std::size_t(pieces.headCount));
  return shown;
}

HFONT MakeFont() {
  // The status texts' font, which the strip covers at the end of the bottom strip.
  LOGFONTW face{};
  face.lfHeight = -window::TextPixelSize(window::TextPoints);
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  for (std::size_t i = 0; window::TextFace[i] && i + 1 < LF_FACESIZE; ++i)
    face.lfFaceName[i] = wchar_t(window::TextFace[i]);
  return CreateFontIndirectW(&face);
}

}  // namespace

CNewsStrip::~CNewsStrip() {
  Stop();
  if (font_) DeleteObject(font_);
}

bool CNewsStrip::Start(HWND parent, RECT place, const std::string& url, std::unique_ptr<NewsFetch> fetch) {
  if (started_) return false;
  started_ = true;
  lastError_.clear();
  if (!parent || !IsWindow(parent)) {
    lastError_ = window::TickerNoPlaceholder;
    return false;
  }
  if (place.right <= place.left || place.bottom <= place.top) {
    lastError_ = window::TickerNoSize;
    return false;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &CNewsStrip::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = ClassName;
  RegisterClassW(&windowClass);  // again harmlessly
  // Hidden until something is live.
  CreateWindowExW(0, ClassName, L"", WS_CHILD, place.left, place.top, place.right - place.left,
                  place.bottom - place.top, parent, nullptr, instance, this);
  if (!window_) {
    lastError_ = window::TickerNoWindow;
    return false;
  }
  if (!font_) font_ = MakeFont();

  fetch_ = fetch ? std::move(fetch) : std::make_unique<WinHttpNewsFetch>();
  // An address the rules refuse comes back from the message loop like any failure.
  fetch_->Start({url}, [this](FetchResult result) { OnDownloaded(result); });
  return true;
}

void CNewsStrip::Stop() {
  ended_ = true;
  shown_ = false;
  // Nothing waits for the site: the transfer is cut off where it stands.
  fetch_.reset();
  DestroyStrip();
}

void CNewsStrip::OnDownloaded(const FetchResult& result) {
  if (ended_ || !window_) return;
  if (!result.Ok()) return End(window::TickerDownloadFailed);
  std::vector<TickerItem> items;
  ParseTickerFile(result.body, items);
  if (items.empty()) return End(window::TickerFileEmpty);

  line_ = window::NewsLine(window::NewsTags());
  scroll_ = {};
  const bool live = line_.Begin(std::move(items), std::time(nullptr));
  TakeLine();
  if (!SetTimer(window_, ScrollTimer, window::NewsScrollMs, nullptr) ||
      !SetTimer(window_, RebuildTimer, window::NewsRebuildMs, nullptr))
    return End(nullptr);
  // Nothing live: the first rebuild ends the run without the strip ever showing.
  if (!live) return;
  shown_ = true;
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window_);
  if (onShown) onShown();
}

void CNewsStrip::OnRebuild() {
  const bool live = line_.Rebuild(std::time(nullptr));
  TakeLine();
  if (!live) End(nullptr);
}

void CNewsStrip::TakeLine() {
  // Most rebuilds give the same line again.
  if (line_.Revision() != lineRevision_) {
    lineRevision_ = line_.Revision();
    text_ = Utf16(line_.Text());
    lineFitWidth_ = -1;
  }
  scroll_.LineChanged(int(text_.size()));
}

void CNewsStrip::End(const char* error) {
  if (ended_) return;
  ended_ = true;
  shown_ = false;
  if (error) lastError_ = error;
  KillTimer(window_, ScrollTimer);
  KillTimer(window_, RebuildTimer);
  ShowWindow(window_, SW_HIDE);
  PostMessageW(window_, EndMessage, 0, 0);
}

void CNewsStrip::OnEnd() {
  DestroyStrip();
  fetch_.reset();
  if (onEnded) onEnded();  // last: it may destroy this object
}

void CNewsStrip::DestroyStrip() {
  const HWND window = std::exchange(window_, nullptr);
  if (!window) return;
  // Forgotten first, so that nothing on the way reaches this object.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

std::wstring CNewsStrip::NextDrawnText(HDC dc, int width) {
  const std::wstring& line = text_;
  const int length = int(line.size());
  // Whether the line fits, and where its tail is followed by its start, depend on the
  // line and the width only: measured once for them, not on every paint.
  if (lineFitWidth_ != width) {
    lineFit_ = FittingUnits(
        dc, length, [&](int count) { return line.substr(0, std::size_t(count)); }, width, laidOut_);
    lineFitWidth_ = width;
  }
  // A character outside the basic plane is two units; no paint starts between them.
  const window::NewsScroll::Paint paint =
      scroll_.Next(length, lineFit_, [&](int unit) { return IS_LOW_SURROGATE(line[std::size_t(unit)]); });
  // What reaches into the strip, and one more character cut at its right edge.
  const auto head = [&](int count) { return ShownText(line, paint, count); };
  return head(FittingUnits(dc, paint.size, head, width, laidOut_) + 1);
}

void CNewsStrip::OnPaint() {
  CBufferDC buffer(window_);
  const HDC dc = buffer.Dc();
  RECT area = buffer.ClientRect();
  const HBRUSH background = CreateSolidBrush(ToColorRef(window::NewsBackground));
  FillRect(dc, &area, background);
  DeleteObject(background);
  laidOut_ = 0;
  if (text_.empty() || area.right <= 0) return;

  const HGDIOBJ previousFont = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring drawn = NextDrawnText(dc, area.right);
  laidOut_ += drawn.size();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(window::NewsTextColour));
  DrawTextW(dc, drawn.c_str(), int(drawn.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previousFont);
}

LRESULT CNewsStrip::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole strip
    case WM_TIMER:
      if (wParam == ScrollTimer) InvalidateRect(window_, nullptr, FALSE);  // each paint moves one character
      if (wParam == RebuildTimer) OnRebuild();
      return 0;
    case EndMessage:
      OnEnd();  // may have destroyed this object
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the pointer's messages go to the window beneath
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT CALLBACK CNewsStrip::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CNewsStrip*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CNewsStrip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The parent went, and the strip with it: the run ends quietly, the download cut off.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->shown_ = false;
    self->ended_ = true;
    if (self->fetch_) self->fetch_->Cancel();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->OnMessage(message, wParam, lParam);
}

}  // namespace zelbo::win32ui
