#pragma once
// The status panel on GDI: the window rules' panel (window/Panel.h) decides what shows;
// this child window draws it on its part of the skin, every paint composed off screen
// first (CBufferDC), each picture with pure white as its only transparent colour.

#include <array>
#include <string>

#include "platform/win32/WindowsApi.h"
#include "play/Engine.h"
#include "win32ui/UiResources.h"
#include "window/Panel.h"

namespace zelbo::win32ui {

// A bitmap resource drawn with pure white (255, 255, 255) left out: every other pixel,
// however close to white, is drawn.
class CTransBmp {
 public:
  CTransBmp() = default;
  explicit CTransBmp(int resourceNumber) : bitmap_(LoadBitmapResource(resourceNumber)) {}

  [[nodiscard]] SIZE GetSize() const { return bitmap_.Size(); }
  // Draws the picture's top-left corner at (x, y) of `dc`; nothing for a missing one.
  void DrawTransparent(HDC dc, int x, int y) const;

 private:
  GdiBitmap bitmap_;
};

class ZelboDisplay {
 public:
  ZelboDisplay();
  ~ZelboDisplay();
  ZelboDisplay(const ZelboDisplay&) = delete;
  ZelboDisplay& operator=(const ZelboDisplay&) = delete;

  // Makes the panel, a child of `parent` at `place` (client pixels), with control
  // number window::IdDisplay; false when it cannot be made.
  bool Create(HWND parent, const RECT& place);
  [[nodiscard]] HWND Handle() const { return window_; }
  void Move(const RECT& place) const;
  void Show(bool shown) const;

  // A fresh game state (or the 250-dot no-game state).
  void SetStateCode(const std::string& code);
  // Marks the first move of the list for the next paint; an empty list marks nothing.
  void ShowHint(const MoveList& moves);

  [[nodiscard]] const std::string& StateCode() const { return panel_.StateCode(); }
  [[nodiscard]] Point Marker() const { return panel_.Marker(); }
  // Paints made so far, for tests that check a repeated state costs no paint.
  [[nodiscard]] int PaintCount() const { return paints_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Repaints once the caller is done, unless the screen already shows that picture.
  void RequestRepaint();
  void OnPaint();

  HWND window_ = nullptr;
  window::StatusPanel panel_;
  GdiBitmap background_;
  std::array<CTransBmp, window::PanelPictureCount> pictures_;
  bool repaintQueued_ = false;
  int paints_ = 0;
};

}  // namespace zelbo::win32ui
