#pragma once
// The main window's face, shared by its two toolkits.
//
// src/window holds the rules both windows follow, in plain C++20 over the core's types
// (no Qt, no Win32): the skin's places and status slots, the buttons' pictures, the
// status panel, the menus, the options dialog, the About box, the status texts and the
// news strip. src/ui and src/app hold the Qt window, and the Win32 window goes beside
// them; each only draws, lays out and routes events, and asks these rules what to do.
//
// Places here are skin pixels: (0, 0) is the skin's top-left corner, and rectangles
// exclude their right and bottom, as the windowing systems report them.

#include <array>

#include "platform/Types.h"

namespace zelbo::window {

// The skin bitmap and its size, which the window's skin area keeps at any resolution.
inline constexpr int SkinBitmap = 156;
inline constexpr Size SkinSize{227, 328};

// Control numbers of the main window.
enum ControlId : int {
  IdAutoPlay = 1003,
  IdShowHint = 1004,
  IdPlayHint = 1005,
  IdCollapse = 1006,
  IdDisplay = 1009,
  IdTicker = 1010,
};

// The five status texts: the state line and the elapsed time on the bottom strip in
// white, the counters on the flames of the STATS band in black.
inline constexpr int SlotCount = 5;
// Where each slot is written in a skin area of `area` pixels.
[[nodiscard]] std::array<Rect, SlotCount> SlotRects(Size area);
// White for slots 0 and 1, black for the others.
[[nodiscard]] Colour SlotColour(int slot);
// The texts' font: Arial, 10 points measured at 96 pixels per inch whatever the
// screen's, so that the texts fit their slots on any screen.
inline constexpr char TextFace[] = "Arial";
inline constexpr int TextPoints = 10;
[[nodiscard]] int TextPixelSize(int points);

// The buttons sit on the skin's wells at the size of their pictures.
inline constexpr Size ButtonSize{90, 28};
// A button's place while the window is expanded; an empty rectangle for other ids.
[[nodiscard]] Rect ButtonPlace(int controlId);
// The status panel's place; above 96 pixels per inch it takes a larger one.
[[nodiscard]] Rect DisplayPlace(int dotsPerInch);
// The hidden placeholder whose place the news strip takes: the right end of the
// bottom strip, over the elapsed time, in a skin area of `area` pixels.
[[nodiscard]] Rect TickerPlace(Size area);

// Collapsed, the window is this much shorter and shows the skin from this row on: the
// button wells and the bottom strip.
inline constexpr int CollapseOffset = 232;
// How far the buttons and the window's bottom move when a window that is `expanded`
// collapses, or one that is not expands.
[[nodiscard]] constexpr int CollapseShift(bool expanded) { return expanded ? -CollapseOffset : CollapseOffset; }
// The skin row shown at the top of the skin area.
[[nodiscard]] constexpr int SkinSourceRow(bool expanded, int collapseOffset) { return expanded ? 0 : collapseOffset; }

// The outer size of a window whose caption and menu the system draws, above 96 pixels
// per inch, so that its client area still holds a skin of `skin`: 1.03 times the width,
// and 1.18, 1.21 or 1.39 times the height up to 120, 144 and above. At 96 or less the
// window keeps the size the skin gives it: {0, 0}. A window that lays its own menu bar
// out above the skin (Qt's) keeps the skin area at the skin's size instead.
[[nodiscard]] Size FramedWindowSize(int dotsPerInch, Size skin);

}  // namespace zelbo::window
