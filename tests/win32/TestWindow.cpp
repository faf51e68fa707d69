/*
 * Keeps a picture in a memory bitmap, paints a desktop window from it, and pumps the thread's
 * messages so the window can react while a test waits. The constructor builds the picture before
 * the window, because showing the window already paints from it. Later drawing writes straight
 * into the bitmap's memory, and Repaint brings it to the screen. Posted mouse input reaches the
 * window procedure through the pump, so a test has to pump on the thread that made the window.
 */
#include "tests/win32/TestWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace zelbo::win32test {

void PumpFor(std::chrono::milliseconds time) {
  // The condition never holds, so the time limit alone ends the wait.
  PumpUntil([] { return false; }, time);
}

// The condition is tested after the queue is drained and before the clock, so even a zero limit
// tests it once. A slow handler or condition can overrun the limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::Sleep(2);
  }
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // This is null for messages that come before WM_NCCREATE, hence the checks below.
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      if (self && self->memory_) BitBlt(dc, 0, 0, self->width_, self->height_, self->memory_, 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero means erased: the picture covers the client area, so clearing it first would only
      // flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (self) {
        // These macros keep the sign, so a low word of 0xFFFB reads as -5.
        const ButtonMessage got{message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
        if (self->onButton) self->onButton(got);
        self->buttons.push_back(got);
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

TestWindow::TestWindow(const std::string& title, const Rect& client, Colour colour, const char* className) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = className;
  // For a second window of the same class this fails, and the class already registered serves it.
  RegisterClassA(&windowClass);

  width_ = client.Width();
  height_ = client.Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  picture_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  memory_ = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  previous_ = SelectObject(memory_, picture_);
  bits_ = static_cast<std::uint32_t*>(bits);
  // Blue sits in the low byte: red 0x11, green 0x22, blue 0x33 give 0x00112233.
  std::fill_n(bits_, std::size_t(width_) * std::size_t(height_),
              std::uint32_t(BlueOf(colour)) | std::uint32_t(GreenOf(colour)) << 8 | std::uint32_t(RedOf(colour)) << 16);

  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT outer{client.left, client.top, client.right, client.bottom};
  // Grows the client rectangle by the frame; with an 8-pixel border, a client left of 100 gives an
  // outer left of 92.
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  window_ = CreateWindowExA(0, className, title.c_str(), style, outer.left, outer.top, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, nullptr, instance, this);
  ShowWindow(window_, SW_SHOWNORMAL);
  // Sends WM_PAINT directly, so the first painting needs no pump.
  UpdateWindow(window_);
}

TestWindow::~TestWindow() {
  // The window goes first, since its procedure paints from memory_.
  if (window_) DestroyWindow(window_);
  if (memory_) {
    // A bitmap can't be deleted while selected into a device context, so the old one goes back in.
    SelectObject(memory_, previous_);
    DeleteDC(memory_);
  }
  if (picture_) DeleteObject(picture_);
  PumpFor(std::chrono::milliseconds(20));
}

Rect TestWindow::ClientArea() const {
  RECT r{};
  GetClientRect(window_, &r);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  // The client rectangle starts at 0,0, so its right and bottom are the size: origin 100,50 and
  // size 300x200 give 100,50,400,250.
  return {int(origin.x), int(origin.y), int(origin.x + r.right), int(origin.y + r.bottom)};
}

void TestWindow::Fill(const Rect& area, Colour colour) {
  const std::uint32_t pixel =
      std::uint32_t(BlueOf(colour)) | std::uint32_t(GreenOf(colour)) << 8 | std::uint32_t(RedOf(colour)) << 16;
  // Clipped to the picture, right and bottom exclusive: left -5 and right 10 on a width of 8 fill
  // columns 0 to 7.
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, height_); ++y)
    for (int x = std::max(area.left, 0); x < std::min(area.right, width_); ++x)
      bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = pixel;
  Repaint();
}

void TestWindow::Repaint() {
  GdiFlush();
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

std::string HostPath(const std::string& path) { return !path.empty() && path.front() == '/' ? "Z:" + path : path; }

bool SaveBmp(const PlatformBitmap& picture, const std::string& file) {
  const std::string path = HostPath(file);
  const std::size_t slash = path.find_last_of("/\\");
  // Makes only the last folder, so its parents must exist; failure because it already exists is
  // harmless.
  if (slash != std::string::npos) CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
  const auto pixels = picture.Pixels();
  BITMAPFILEHEADER header{};
  BITMAPINFOHEADER info{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = DWORD(header.bfOffBits + pixels.size());
  info.biSize = sizeof info;
  info.biWidth = picture.Width();
  info.biHeight = picture.Height();  // rows bottom-up, as the picture keeps them
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  // BMP rows are padded to four bytes, and the pixels go out unchanged, so they must already carry
  // that padding.
  out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return out.good();
}

}  // namespace zelbo::win32test
