#pragma once
// A window of the test's own on the Windows desktop: an ordinary framed top-level
// window that paints itself from a picture it keeps, and records every mouse button
// message it gets, as the window procedure saw it.

#include "platform/win32/WindowsApi.h"
#undef FindWindow

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo::win32test {

struct ButtonMessage {
  UINT message = 0;  // WM_LBUTTONDOWN and the like
  Point at;          // client coordinates
};

// A host path as Wine's programs reach it: the host's root is drive Z.
[[nodiscard]] std::string HostPath(const std::string& path);
// Saves a 24-bit picture (a screenshot) as a BMP file at the host path `file`, making its
// folder; false when it cannot be written.
bool SaveBmp(const PlatformBitmap& picture, const std::string& file);

// Dispatches this thread's messages for a while.
void PumpFor(std::chrono::milliseconds time);
// Dispatches messages until `done` holds or the time is up; whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

class TestWindow {
 public:
  // Opens the window with its client area at `client` on the screen, filled with
  // `colour`, and shows it.
  TestWindow(const std::string& title, const Rect& client, Colour colour, const char* className = "ZelboTestWindow");
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  [[nodiscard]] HWND Handle() const { return window_; }
  // The client area on the screen now.
  [[nodiscard]] Rect ClientArea() const;
  // Paints part of the picture (client coordinates) and shows it at once.
  void Fill(const Rect& area, Colour colour);
  // The picture's pixels, top row first, 32 bits each (blue, green, red, unused).
  [[nodiscard]] std::uint32_t* Bits() { return bits_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Shows the picture as it now is.
  void Repaint();

  // The button messages received, oldest first; the test takes them off.
  std::deque<ButtonMessage> buttons;
  // Called for each button message as it comes, before it is queued.
  std::function<void(const ButtonMessage&)> onButton;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP picture_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace zelbo::win32test
