#pragma once
// The four bitmap buttons: which picture each shows in which state, and the looks the
// window gives them while AutoPlay runs and while it is collapsed.

#include "window/Skin.h"

namespace zelbo::window {

enum class Picture { Normal, Hover, Pressed, Disabled };

// Bitmap numbers of one look of a button, by picture.
struct PictureSet {
  int normal = 0;
  int hover = 0;
  int pressed = 0;
  int disabled = 0;

  [[nodiscard]] constexpr int operator[](Picture picture) const {
    switch (picture) {
      case Picture::Hover: return hover;
      case Picture::Pressed: return pressed;
      case Picture::Disabled: return disabled;
      case Picture::Normal: break;
    }
    return normal;
  }
  friend constexpr bool operator==(const PictureSet&, const PictureSet&) = default;
};

inline constexpr PictureSet AutoPlayIdle{150, 151, 152, 164};
inline constexpr PictureSet AutoPlayStop{153, 154, 155, 159};
inline constexpr PictureSet PlayHintPictures{144, 145, 146, 162};
inline constexpr PictureSet ShowHintPictures{147, 148, 149, 163};
inline constexpr PictureSet CollapsePictures{138, 139, 140, 160};
inline constexpr PictureSet ExpandPictures{141, 142, 143, 161};

// The Collapse button's pictures: COLLAPSE while expanded, EXPAND while collapsed.
[[nodiscard]] constexpr const PictureSet& CollapseButtonPictures(bool expanded) {
  return expanded ? CollapsePictures : ExpandPictures;
}

// The picture a button shows, first match wins: held down, lit by the pointer,
// disabled, normal. A disabled button still lit shows its hover picture.
[[nodiscard]] Picture ButtonPicture(bool down, bool hover, bool enabled);
// Whether a pointer over a button lights it: only while the program is the active one,
// for an enabled button, and not during a drag with the left button held.
[[nodiscard]] bool MayLight(bool applicationActive, bool enabled, bool leftButtonHeld);

// The buttons' captions, which the pictures letter.
inline constexpr char AutoPlayCaption[] = "AutoPlay";
inline constexpr char ShowHintCaption[] = "Show Hint";
inline constexpr char PlayHintCaption[] = "Play Hint";

// What the window's start gives the buttons, in this order.
struct StartLook {
  int controlId;
  PictureSet pictures;
};
inline constexpr StartLook StartLooks[] = {
    {IdAutoPlay, AutoPlayIdle}, {IdPlayHint, PlayHintPictures}, {IdShowHint, ShowHintPictures},
    {IdCollapse, CollapsePictures}};

// AutoPlay running: STOP on its button and both hint buttons disabled. Stopped: its
// idle pictures, Play Hint enabled, and Show Hint only while the window is expanded.
struct AutoPlayLook {
  PictureSet autoPlay;
  bool showHintEnabled;
  bool playHintEnabled;
};
[[nodiscard]] AutoPlayLook AutoPlayLookFor(bool playing, bool expanded);

// The Collapse button and what goes with it after a collapse or an expand: COLLAPSE
// while expanded, EXPAND while collapsed; the panel shows only while expanded, and
// Show Hint is disabled while collapsed and while AutoPlay runs.
struct CollapseLook {
  PictureSet pictures;
  const char* caption;
  bool displayShown;
  bool showHintEnabled;
};
[[nodiscard]] CollapseLook CollapseLookFor(bool expanded, bool autoPlayRunning);

}  // namespace zelbo::window
