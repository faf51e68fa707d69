#pragma once
// The About box: its texts, its layout in dialog units, and its two links, drawn in
// blue and underlined, of which the contact link shows the support mail but opens the
// contact page.

#include <string>

#include "platform/Types.h"

namespace zelbo::window {

inline constexpr char AboutTitle[] = "About Murkwell Zelbo";
inline constexpr char MakersNotice[] =
    "Copyright \u00a9 2026 the makers of Murkwell Zelbo.\n"
    "All rights reserved. Made for players who like a hint.";
inline constexpr char LegalWarning[] =
    "Warning: this program is protected by copyright law. Copying or distributing it, "
    "in whole or in part, without the maker's written permission is not allowed.";
inline constexpr char TrademarkNotice[] =
    "The game site and the other game portals this program names are trademarks of "
    "their owners. This program is not made, endorsed or supported by them and is not "
    "affiliated with them in any way.";
inline constexpr char ContactHeading[] = "Contact";
inline constexpr char WebsiteHeading[] = "Website";
inline constexpr Colour LinkColour = Rgb(0, 0, 255);
// The two notices' small, light font, in pixels at 96 dots per inch: its height, and its
// average character width where a toolkit takes one (GDI does), which keeps the long
// notices from wrapping into more lines than their places hold.
inline constexpr int NoticeFontPixels = 11;
inline constexpr int NoticeFontWidth = 5;

// A place in dialog units: x, y, width, height.
struct DialogPlace {
  int x, y, width, height;
};

// Dialog units are a quarter of the font's average character width and an eighth of
// its height, so the box keeps its proportions in whatever font the desktop gives it.
class DialogUnits {
 public:
  // From the width of the 52 letters A to Z and a to z and the height of a line.
  static DialogUnits FromFont(int alphabetWidth, int lineHeight);
  [[nodiscard]] Rect ToPixels(const DialogPlace& place) const;

 private:
  DialogUnits(int charWidth, int charHeight) : charWidth_(charWidth), charHeight_(charHeight) {}
  int charWidth_;
  int charHeight_;
};

// The box's layout.
struct AboutLayout {
  static constexpr DialogPlace Box{0, 0, 237, 140};
  static constexpr DialogPlace Icon{11, 17, 20, 20};
  // Up to the OK button, so the whole name shows in any font.
  static constexpr DialogPlace Name{40, 10, 138, 8};
  static constexpr DialogPlace Notice{40, 25, 181, 25};
  static constexpr DialogPlace Ok{180, 7, 50, 14};
  static constexpr DialogPlace ContactTitle{9, 51, 88, 8};
  static constexpr DialogPlace WebsiteTitle{137, 51, 88, 8};
  static constexpr DialogPlace ContactLink{7, 61, 110, 11};
  static constexpr DialogPlace WebsiteLink{141, 61, 89, 11};
  static constexpr DialogPlace Legal{7, 74, 223, 24};
  static constexpr DialogPlace Trademark{7, 99, 223, 37};
};

enum class Link { None, Website, Contact };

// The link under a point of the box, given the links' areas in its pixels; their left
// and top edges belong to them, their right and bottom ones do not.
[[nodiscard]] Link LinkAt(Point at, const Rect& websiteArea, const Rect& contactArea);
// What a link shows: the maker's host, or the support mail.
[[nodiscard]] std::string LinkText(Link link);
// What a click on it opens: the maker's site, or the contact page. Empty for none.
[[nodiscard]] std::string LinkAddress(Link link);

}  // namespace zelbo::window
