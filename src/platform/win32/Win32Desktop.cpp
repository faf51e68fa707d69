#include "platform/win32/Win32Desktop.h"

#include "platform/win32/WindowsApi.h"
// The seam has a FindWindow of its own.
#undef FindWindow

#include <algorithm>
#include <cstring>

#include "platform/WindowsRules.h"

namespace zelbo {
namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle ToHandle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(ToHandle(window));
  return TRUE;
}

int VirtualKeyOf(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
  }
  return VK_LBUTTON;
}

WORD VirtualKeyOf(Key key) { return key == Key::Control ? VK_CONTROL : WORD('0'); }

}  // namespace

// The capture target: a memory DC holding a bottom-up 24-bit DIB section, the layout
// of PlatformBitmap, so a capture is one BitBlt and one copy.
struct Win32Desktop::Capture {
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
  int width = 0;
  int height = 0;

  ~Capture() { Release(); }

  void Release() {
    if (memory) {
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
    memory = nullptr;
    bitmap = nullptr;
    bits = nullptr;
    width = height = 0;
  }

  bool Fit(HDC screen, int w, int h) {
    if (bitmap && width == w && height == h) return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // positive: bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    memory = CreateCompatibleDC(screen);
    if (!memory) {
      Release();
      return false;
    }
    previous = SelectObject(memory, bitmap);
    width = w;
    height = h;
    return true;
  }
};

Win32Desktop::Win32Desktop() : capture_(std::make_unique<Capture>()) {}
Win32Desktop::~Win32Desktop() = default;

std::vector<WindowHandle> Win32Desktop::TopLevelWindows() const {
  std::vector<WindowHandle> windows;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<WindowHandle> Win32Desktop::DescendantWindows(WindowHandle parent) const {
  std::vector<WindowHandle> windows;
  if (parent != NoWindow) EnumChildWindows(ToHwnd(parent), Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Win32Desktop::IsWindow(WindowHandle window) const { return window != NoWindow && ::IsWindow(ToHwnd(window)); }

bool Win32Desktop::IsWindowVisible(WindowHandle window) const {
  return window != NoWindow && ::IsWindowVisible(ToHwnd(window));
}

bool Win32Desktop::IsMinimised(WindowHandle window) const { return window != NoWindow && IsIconic(ToHwnd(window)); }

std::string Win32Desktop::WindowTitle(WindowHandle window) const {
  if (window == NoWindow) return {};
  // Read whole: the length first, then a buffer that takes it all. A title that grows
  // in between is read again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int length = GetWindowTextLengthA(ToHwnd(window));
    if (length <= 0) return {};
    std::string title(std::size_t(length) + 2, '\0');
    const int got = GetWindowTextA(ToHwnd(window), title.data(), int(title.size()));
    if (got < length + 1) {
      title.resize(std::size_t(std::max(got, 0)));
      return title;
    }
  }
  return {};
}

std::string Win32Desktop::WindowClass(WindowHandle window) const {
  if (window == NoWindow) return {};
  // Class names are at most 256 characters.
  char name[258] = {};
  const int got = GetClassNameA(ToHwnd(window), name, int(sizeof name));
  return std::string(name, std::size_t(std::max(got, 0)));
}

bool Win32Desktop::GetWindowRect(WindowHandle window, Rect& rect) const {
  RECT r;
  if (window == NoWindow || !::GetWindowRect(ToHwnd(window), &r)) return false;
  rect = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
  return true;
}

WindowHandle Win32Desktop::ParentWindow(WindowHandle window) const {
  if (window == NoWindow) return NoWindow;
  // GetParent gives the owner of a top-level pop-up; only child windows have a parent
  // here, and the desktop stands for none.
  if (!(GetWindowLongPtrA(ToHwnd(window), GWL_STYLE) & WS_CHILD)) return NoWindow;
  const HWND parent = GetAncestor(ToHwnd(window), GA_PARENT);
  return parent == GetDesktopWindow() ? NoWindow : ToHandle(parent);
}

WindowHandle Win32Desktop::DesktopWindow() const { return ToHandle(GetDesktopWindow()); }

WindowHandle Win32Desktop::WindowFromPoint(Point screen) const {
  const HWND window = ::WindowFromPoint(POINT{screen.x, screen.y});
  return window ? ToHandle(window) : DesktopWindow();
}

WindowHandle Win32Desktop::ForegroundWindow() const { return ToHandle(GetForegroundWindow()); }

bool Win32Desktop::SetForegroundWindow(WindowHandle window) {
  if (window == NoWindow || !::SetForegroundWindow(ToHwnd(window))) return false;
  // Windows raises the window it activates; Wine leaves the stacking to the window
  // manager, which may not follow. Raising it here is the same on Windows and settles
  // it under Wine.
  BringWindowToTop(ToHwnd(window));
  return true;
}

WindowHandle Win32Desktop::FindWindow(std::string_view className, std::string_view title) const {
  // FindWindowA ignores case; the seam asks for the exact names, so each hit is checked
  // and the search goes on past those that differ in case only.
  const std::string wantClass(className), wantTitle(title);
  HWND after = nullptr;
  for (;;) {
    after = FindWindowExA(nullptr, after, wantClass.c_str(), wantTitle.c_str());
    if (!after) return NoWindow;
    const WindowHandle hit = ToHandle(after);
    if (WindowClass(hit) == wantClass && WindowTitle(hit) == wantTitle) return hit;
  }
}

bool Win32Desktop::IsBrowserWindow(WindowHandle window) const { return IsWindowsBrowser(*this, window); }

bool Win32Desktop::IsShellWindow(WindowHandle window) const {
  return window != NoWindow && (ToHwnd(window) == GetDesktopWindow() || ToHwnd(window) == GetShellWindow());
}

Point Win32Desktop::CursorPos() const {
  POINT p{};
  GetCursorPos(&p);
  return {int(p.x), int(p.y)};
}

void Win32Desktop::SetCursorPos(Point screen) { ::SetCursorPos(screen.x, screen.y); }

bool Win32Desktop::SendMouseMove(Point screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = NormalisedCoordinate(screen.x, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
  input.mi.dy = NormalisedCoordinate(screen.y, GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return SendInput(1, &input, sizeof input) == 1;
}

bool Win32Desktop::SendMouseButton(MouseButton button, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The events name physical buttons; the system applies the user's swap.
  switch (button) {
    case MouseButton::Left: input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case MouseButton::Right: input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case MouseButton::Middle: input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
  }
  return SendInput(1, &input, sizeof input) == 1;
}

bool Win32Desktop::SendKey(Key key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VirtualKeyOf(key);
  input.ki.wScan = WORD(MapVirtualKeyA(input.ki.wVk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return SendInput(1, &input, sizeof input) == 1;
}

bool Win32Desktop::IsButtonDown(MouseButton button) const {
  // GetAsyncKeyState reads the physical buttons, whatever the swap.
  return (GetAsyncKeyState(VirtualKeyOf(button)) & 0x8000) != 0;
}

bool Win32Desktop::IsKeyDown(Key key) const { return (GetAsyncKeyState(VirtualKeyOf(key)) & 0x8000) != 0; }

bool Win32Desktop::ButtonsSwapped() const { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

Size Win32Desktop::ScreenSize() const { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool Win32Desktop::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  if (width <= 0 || height <= 0) return false;
  const HDC screen = GetDC(nullptr);
  if (!screen) return false;
  bool ok = capture_->Fit(screen, width, height);
  if (ok) {
    Capture& c = *capture_;
    const std::size_t bytes = std::size_t(DibRowStride(std::uint32_t(width), 24)) * std::size_t(height);
    // Only the part on the virtual screen is copied; the rest reads black.
    const RECT virtualScreen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                             GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const RECT wanted{left, top, left + width, top + height};
    RECT visible;
    const bool partial = !IntersectRect(&visible, &wanted, &virtualScreen) || !EqualRect(&visible, &wanted);
    if (partial) std::memset(c.bits, 0, bytes);
    if (!IsRectEmpty(&visible))
      ok = BitBlt(c.memory, visible.left - left, visible.top - top, visible.right - visible.left,
                  visible.bottom - visible.top, screen, visible.left, visible.top, SRCCOPY | CAPTUREBLT) != 0;
    GdiFlush();
    if (ok) {
      if (out.Width() != width || out.Height() != height || out.BitsPerPixel() != 24)
        out = PlatformBitmap::Create(width, height, 24);
      std::memcpy(out.Pixels().data(), c.bits, bytes);
    }
  }
  ReleaseDC(nullptr, screen);
  return ok;
}

void Win32Desktop::DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) {
  const HWND target = window == DesktopWindow() ? nullptr : ToHwnd(window);
  const HDC dc = GetDC(target);
  if (!dc) return;
  // A Colour has the layout of a COLORREF.
  const HPEN drawing = CreatePen(PS_SOLID, 1, COLORREF(pen & 0xFFFFFF));
  const HGDIOBJ old = SelectObject(dc, drawing);
  const POINT corners[5] = {{inclusive.left, inclusive.top},
                            {inclusive.right, inclusive.top},
                            {inclusive.right, inclusive.bottom},
                            {inclusive.left, inclusive.bottom},
                            {inclusive.left, inclusive.top}};
  Polyline(dc, corners, 5);
  // Polyline leaves out the last point; the corner it ends on is drawn already.
  SelectObject(dc, old);
  DeleteObject(drawing);
  ReleaseDC(target, dc);
}

std::uint32_t Win32Desktop::TickCount() const { return GetTickCount(); }

void Win32Desktop::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::chrono::system_clock::time_point Win32Desktop::LocalTime() const {
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME asFile;
  SystemTimeToFileTime(&local, &asFile);
  // 100-nanosecond steps since 1601-01-01, read as if the local time were UTC.
  const std::uint64_t ticks = (std::uint64_t(asFile.dwHighDateTime) << 32) | asFile.dwLowDateTime;
  constexpr std::uint64_t From1601To1970 = 116444736000000000ULL;
  const auto since1970 = std::chrono::microseconds(std::int64_t((ticks - From1601To1970) / 10));
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
}

}  // namespace zelbo
