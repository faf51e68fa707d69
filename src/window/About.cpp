/*
 * Works out the About box's pixels and links: a font's measurements scale the layout, and a point
 * is matched to a link whose text and address are looked up separately.
 */
#include "window/About.h"

#include "window/Sites.h"

namespace zelbo::window {

DialogUnits DialogUnits::FromFont(int alphabetWidth, int lineHeight) {
  // Halves the doubled average and rounds: 350 / 26 = 13, and (13 + 1) / 2 = 7.
  return {(alphabetWidth / 26 + 1) / 2, lineHeight};
}

Rect DialogUnits::ToPixels(const DialogPlace& place) const {
  // Adding half the divisor rounds to the nearest pixel: 237 units at width 7 give (1659 + 2) / 4
  // = 415.
  const auto across = [this](int units) { return (units * charWidth_ + 2) / 4; };
  const auto down = [this](int units) { return (units * charHeight_ + 4) / 8; };
  const int left = across(place.x), top = down(place.y);
  // The size is rounded apart from the position, so equal widths stay equal anywhere in the box.
  return {left, top, left + across(place.width), top + down(place.height)};
}

Link LinkAt(Point at, const Rect& websiteArea, const Rect& contactArea) {
  if (websiteArea.Contains(at)) return Link::Website;
  if (contactArea.Contains(at)) return Link::Contact;
  return Link::None;
}

std::string LinkText(Link link) {
  switch (link) {
    case Link::Website: return sites::MakerSiteHost;
    case Link::Contact: return sites::SupportMail;
    case Link::None: break;
  }
  return {};
}

std::string LinkAddress(Link link) {
  switch (link) {
    case Link::Website: return sites::MakerSite();
    case Link::Contact: return sites::ContactPage();
    case Link::None: break;
  }
  return {};
}

}  // namespace zelbo::window
