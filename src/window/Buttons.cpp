/*
 * Turns plain flags into pictures and looks, keeping no state of its own.
 */
#include "window/Buttons.h"

namespace zelbo::window {

Picture ButtonPicture(bool down, bool hover, bool enabled) {
  if (down) return Picture::Pressed;
  if (hover) return Picture::Hover;
  if (!enabled) return Picture::Disabled;
  return Picture::Normal;
}

bool MayLight(bool applicationActive, bool enabled, bool leftButtonHeld) {
  return applicationActive && enabled && !leftButtonHeld;
}

AutoPlayLook AutoPlayLookFor(bool playing, bool expanded) {
  if (playing) return {AutoPlayStop, false, false};
  return {AutoPlayIdle, expanded, true};
}

// Show Hint comes out enabled here only when expanded with AutoPlay stopped, the same condition
// AutoPlayLookFor gives, so the order in which the two looks are applied does not matter.
CollapseLook CollapseLookFor(bool expanded, bool autoPlayRunning) {
  if (expanded) return {CollapseButtonPictures(true), "Collapse", true, !autoPlayRunning};
  return {CollapseButtonPictures(false), "Expand", false, false};
}

}  // namespace zelbo::window
