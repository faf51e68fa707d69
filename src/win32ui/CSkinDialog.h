#pragma once
// A top-level window whose client area is one painted picture, the skin, with five
// status texts written at fixed places on it and four bitmap buttons, on GDI. The
// client area is the skin's size; places are skin pixels, which here are client pixels.

#include <array>
#include <functional>
#include <string>

#include "platform/win32/WindowsApi.h"
#include "win32ui/CBitmapBtn.h"
#include "win32ui/UiResources.h"
#include "window/Skin.h"

namespace zelbo::win32ui {

class CSkinDialog {
 public:
  static constexpr int SlotCount = window::SlotCount;

  explicit CSkinDialog(int skinBitmap);
  virtual ~CSkinDialog();
  CSkinDialog(const CSkinDialog&) = delete;
  CSkinDialog& operator=(const CSkinDialog&) = delete;

  // Opens the window with its client area's top-left corner at `clientOrigin` on the
  // screen, the buttons in their start looks, and `menu` (may be null) as its menu bar;
  // `show` shows it at once. False when it cannot be made.
  bool Create(const char* title, POINT clientOrigin, HMENU menu = nullptr, bool show = true);
  // Sizes the window so that its client area is `client`, whatever the frame and a menu
  // bar take at this resolution (a menu bar may wrap to a second line); the top-left
  // corner stays.
  void FitClientArea(SIZE client) const;
  [[nodiscard]] HWND Handle() const { return window_; }
  // The window class every skinned window has.
  [[nodiscard]] static const char* ClassName();
  // Called once the window is gone, whoever closed it.
  std::function<void()> onDestroyed;

  // Writes a status text. A slot above 4 is refused (false) and nothing changes.
  // Without `redraw` the text shows at the next paint that covers its slot.
  bool SetStatusText(unsigned slot, const std::string& text, bool redraw = true);
  [[nodiscard]] std::string StatusText(unsigned slot) const;
  // The slot's rectangle in skin pixels (right and bottom excluded).
  [[nodiscard]] RECT TextRect(unsigned slot) const;

  // Running: the AutoPlay button shows STOP and both hint buttons are disabled;
  // otherwise AUTOPLAY, Play Hint enabled, Show Hint enabled only while expanded.
  virtual void SetAutoPlayLook(bool playing);
  // The Collapse button's COLLAPSE pictures when expanded, else EXPAND.
  virtual void SetCollapseLook(bool expanded);

  [[nodiscard]] bool IsExpanded() const { return expanded; }
  [[nodiscard]] int SkinSourceRow() const { return window::SkinSourceRow(expanded, collapseOffset); }

  // The button bound to a control number, or null.
  [[nodiscard]] CBitmapBtn* Button(int controlId);

 protected:
  // The window's own start: expanded, the slots placed, the buttons made with their
  // first pictures (AutoPlay idle, Play Hint, Show Hint, Collapse expanded).
  virtual bool OnInitDialog();
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  // The status slots' places for a client area of this size.
  void ComputeTextRects(int width, int height);

  CBitmapBtn autoPlayButton;
  CBitmapBtn playHintButton;
  CBitmapBtn showHintButton;
  CBitmapBtn collapseButton;
  bool expanded = false;
  int collapseOffset = window::CollapseOffset;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  GdiBitmap skin_;
  HFONT textFont_ = nullptr;
  std::array<std::string, SlotCount> statusTexts_;
  std::array<RECT, SlotCount> textRects_{};
};

}  // namespace zelbo::win32ui
