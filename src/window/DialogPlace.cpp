/*
 * Centres a dialog, then limits each axis separately to the free area.
 */
#include "window/DialogPlace.h"

#include <algorithm>

namespace zelbo::window {

Point DialogOrigin(Size dialog, const Rect& over, const Rect& free) {
  const int x = over.left + (over.Width() - dialog.width) / 2;
  const int y = over.top + (over.Height() - dialog.height) / 2;
  // std::clamp needs its lower bound no greater than its upper one, which std::max ensures: a
  // dialog 1000 wide in a free area from 0 to 800 gets the bounds 0 and 0.
  return {std::clamp(x, free.left, std::max(free.left, free.right - dialog.width)),
          std::clamp(y, free.top, std::max(free.top, free.bottom - dialog.height))};
}

}  // namespace zelbo::window
