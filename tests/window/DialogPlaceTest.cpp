// Where a dialog of the main window opens.

#include "window/DialogPlace.h"

#include <gtest/gtest.h>

namespace zelbo::window {
namespace {

// Checks that DialogOrigin centres a dialog over its owner and then shifts it to stay inside the
// free area of the screen. Each case gives the owner, the free area and the expected top left
// corner for the same 300 by 200 dialog.
TEST(DialogPlace, CentredOverItsOwnerInsideTheFreeArea) {
  constexpr Size dialog{300, 200};
  constexpr Rect screen{0, 0, 1920, 1040};  // a task bar below
  // The bottom right owner has its centre at 1950,1075, which puts the dialog at 1800,975; the
  // free area then limits it to 1920 - 300 = 1620 and 1040 - 200 = 840. A dialog too large to fit
  // keeps its left and top edges on the screen.
  const struct {
    const char* what;
    Rect over;
    Rect free;
    Point at;
  } cases[] = {
      {"owner in the middle", {800, 400, 1100, 700}, screen, {800, 450}},
      {"owner smaller than the dialog", {900, 500, 1000, 550}, screen, {800, 425}},
      {"over the free area", screen, screen, {810, 420}},
      {"owner at the left edge", {-100, 300, 100, 600}, screen, {0, 350}},
      {"owner at the top, caption off the screen", {500, -50, 700, 50}, screen, {450, 0}},
      {"owner at the bottom right", {1800, 950, 2100, 1200}, screen, {1620, 840}},
      {"task bar at the top", {500, 30, 700, 130}, {0, 40, 1920, 1080}, {450, 40}},
      {"a screen left of the first", {-1500, 300, -1200, 600}, {-1920, 0, 0, 1040}, {-1500, 350}},
      {"owner reaching past that screen", {-250, 300, 50, 600}, {-1920, 0, 0, 1040}, {-300, 350}},
      {"dialog larger than the screen", {0, 0, 200, 100}, {0, 0, 250, 150}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Point at = DialogOrigin(dialog, c.over, c.free);
    EXPECT_EQ(at, c.at) << c.what << ": " << at.x << "," << at.y;
  }
}

}  // namespace
}  // namespace zelbo::window
