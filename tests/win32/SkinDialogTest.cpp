// The GDI window on the screen (Wine's, in the tests): what it shows is read back from
// the screen and compared with the artwork's files, read here on their own.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/BitmapResources.h"
#include "platform/win32/Win32Desktop.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/CSkinDialog.h"
#include "window/Buttons.h"

namespace zelbo::win32ui {
namespace {

using namespace std::chrono_literals;
using win32test::HostPath;
using win32test::PumpFor;
using win32test::PumpUntil;
using window::Picture;

// A picture of res/bitmaps, decoded from its file, not from the program's resources.
const PlatformBitmap& Artwork(int number) {
  // Each file is decoded once per run. Adding to a std::map does not move its other elements, so
  // the references handed out stay valid.
  static std::map<int, PlatformBitmap> loaded;
  auto [at, added] = loaded.try_emplace(number);
  if (added) {
    std::ifstream file(HostPath(ZELBO_BITMAP_DIR "/" + std::to_string(number) + ".bmp"), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    at->second = DecodeBmp(bytes);
  }
  return at->second;
}

// Pixels of `shot` inside `area` that differ from `picture` drawn at the area's corner.
int Differences(const PlatformBitmap& shot, const Rect& area, const PlatformBitmap& picture) {
  // Right and bottom edges are exclusive, and the pixel at the area's corner is compared with the
  // picture's 0,0. A picture larger than the area is checked only in its top left part, as SetUp
  // does with a 40 by 40 corner of the skin.
  int differ = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      differ += shot.GetPixel(x, y) != picture.GetPixel(x - area.left, y - area.top);
  return differ;
}

// Only exact matches count; the blended edge pixels of smoothed text do not.
int CountColour(const PlatformBitmap& picture, const Rect& area, Colour colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += picture.GetPixel(x, y) == colour;
  return count;
}

void SaveBmp(const PlatformBitmap& picture, const std::string& name) {
  ASSERT_TRUE(win32test::SaveBmp(picture, ZELBO_SCREENSHOT_DIR "/" + name)) << name;
}

// Both tests rely on this list: a button left out would have its pixels counted as pixels off the
// skin.
constexpr int ButtonIds[] = {window::IdAutoPlay, window::IdPlayHint, window::IdShowHint, window::IdCollapse};
// Somewhere on the skin that is no button, no slot and no panel.
constexpr Point OffTheButtons{111, 300};

class SkinDialogOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    // Checked first, since without the artwork each later comparison would seem to be the window's
    // failure.
    ASSERT_FALSE(Artwork(window::SkinBitmap).IsNull()) << "no " << ZELBO_BITMAP_DIR;
    // The pointer is moved away before the window exists, so no button starts out lit. PointAt
    // cannot be used yet because it asks the window for its place.
    desktop_.SetCursorPos({OffTheButtons.x + Origin.x, OffTheButtons.y + Origin.y});
    ASSERT_TRUE(dialog_.Create("Skin dialog test", {Origin.x, Origin.y}));
    // The checks read the screen, so a window lying over this one would be captured in its stead.
    SetForegroundWindow(dialog_.Handle());
    // Painted: a corner of the skin is on the screen.
    ASSERT_TRUE(PumpUntil([&] { return Capture() && Differences(shot_, {0, 0, 40, 40}, Artwork(window::SkinBitmap)) == 0; }, 5s))
        << "the skin never shows";
  }

  // The client area as the screen shows it, into shot_.
  bool Capture() {
    // Asks where the client area's corner is on the screen at each capture, so shot_ has the same
    // coordinates as the skin.
    POINT corner{0, 0};
    ClientToScreen(dialog_.Handle(), &corner);
    return desktop_.CaptureScreen(corner.x, corner.y, window::SkinSize.width, window::SkinSize.height, shot_);
  }
  // Pumps until every button's well shows the picture `expected` gives it.
  template <typename Expected>
  void ExpectPictures(const char* what, Expected expected) {
    // Judges the last capture in shot_ and takes none itself. An empty text means that all the
    // buttons match.
    auto wrong = [&] {
      std::string list;
      for (const int id : ButtonIds) {
        const int number = expected(id);
        const int differ = Differences(shot_, window::ButtonPlace(id), Artwork(number));
        if (differ) list += " button " + std::to_string(id) + " is not bitmap " + std::to_string(number) + " at " +
                            std::to_string(differ) + " pixels;";
      }
      return list;
    };
    // The result is dropped on purpose: after a timeout the check below fails on the last capture
    // and names the wrong buttons.
    PumpUntil([&] { return Capture() && wrong().empty(); }, 3s);
    EXPECT_EQ(wrong(), "") << what;
  }
  // Takes a point of the skin. With the client corner at 60,40 the point 111,300 becomes 171,340
  // on the screen.
  void PointAt(Point skin) {
    POINT corner{0, 0};
    ClientToScreen(dialog_.Handle(), &corner);
    desktop_.SendMouseMove({corner.x + skin.x, corner.y + skin.y});
  }

  static constexpr Point Origin{60, 40};
  Win32Desktop desktop_;
  CSkinDialog dialog_{window::SkinBitmap};
  PlatformBitmap shot_;
};

TEST_F(SkinDialogOnScreen, ShowsTheSkinAtItsSizeWithTheTextsInTheirSlotsInTheirColours) {
  RECT client{};
  GetClientRect(dialog_.Handle(), &client);
  // A client rectangle starts at 0,0, so its right and bottom are its width and height.
  EXPECT_EQ((Size{client.right, client.bottom}), window::SkinSize);

  const char* texts[] = {"Playing", "0:42", "12", "345", "Wins 6789"};
  for (unsigned slot = 0; slot < 5; ++slot) ASSERT_TRUE(dialog_.SetStatusText(slot, texts[slot]));
  // Slots run from 0 to 4; the first number past them must be refused.
  EXPECT_FALSE(dialog_.SetStatusText(5, "none"));
  PumpFor(300ms);
  ASSERT_TRUE(Capture());
  SaveBmp(shot_, "win32-skin-dialog.bmp");

  const PlatformBitmap& skin = Artwork(window::SkinBitmap);
  const auto slots = window::SlotRects(window::SkinSize);
  for (int slot = 0; slot < 5; ++slot) {
    const Rect& rect = slots[std::size_t(slot)];
    const Colour colour = window::SlotColour(slot);
    // The skin may already have pixels of this colour in the slot, so only the gain counts: with 3
    // in the artwork, the screen must show at least 14.
    EXPECT_GT(CountColour(shot_, rect, colour), CountColour(skin, rect, colour) + 10)
        << "slot " << slot << " shows no text in its colour";
  }
  int outside = 0;
  std::string first;
  for (int y = 0; y < window::SkinSize.height; ++y)
    for (int x = 0; x < window::SkinSize.width; ++x) {
      const Point p{x, y};
      // Buttons and slots may differ from the bare skin; every other pixel must equal it.
      bool covered = false;
      for (const int id : ButtonIds) covered |= window::ButtonPlace(id).Contains(p);
      for (const Rect& rect : slots) covered |= rect.Contains(p);
      if (covered || shot_.GetPixel(x, y) == skin.GetPixel(x, y)) continue;
      // The old value of the counter is tested, so only the first stray pixel is noted: the
      // topmost, and the leftmost in its row.
      if (!outside++) first = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(outside, 0) << "pixels off the skin outside the buttons and slots, the first at " << first;
}

TEST_F(SkinDialogOnScreen, EachButtonShowsThePictureOfItsState) {
  // An id without a start look gives an empty picture set.
  auto start = [](int id) {
    for (const auto& look : window::StartLooks)
      if (look.controlId == id) return look.pictures;
    return window::PictureSet{};
  };
  ExpectPictures("normal at the start", [&](int id) { return start(id).normal; });

  // Each round checks all the buttons, so the one lit in the round before must also have gone back
  // to normal.
  for (const int lit : ButtonIds) {
    const Rect place = window::ButtonPlace(lit);
    PointAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    ExpectPictures(("pointer over " + std::to_string(lit)).c_str(),
                   [&](int id) { return start(id)[id == lit ? Picture::Hover : Picture::Normal]; });
  }
  PointAt(OffTheButtons);
  ExpectPictures("pointer gone", [&](int id) { return start(id).normal; });
  SaveBmp(shot_, "win32-skin-dialog-buttons.bmp");

  // BM_SETSTATE draws the button as pressed without clicking it, so Collapse does not act.
  SendMessageA(dialog_.Button(window::IdCollapse)->Handle(), BM_SETSTATE, TRUE, 0);
  ExpectPictures("Collapse held down", [&](int id) {
    return start(id)[id == window::IdCollapse ? Picture::Pressed : Picture::Normal];
  });
  // Released again, because the last check expects Collapse in its normal picture.
  SendMessageA(dialog_.Button(window::IdCollapse)->Handle(), BM_SETSTATE, FALSE, 0);

  // A disabled button is not lit by the pointer.
  dialog_.SetAutoPlayLook(true);
  const Rect playHint = window::ButtonPlace(window::IdPlayHint);
  PointAt({playHint.left + 5, playHint.top + 5});
  // ExpectPictures is content with the first capture that matches, so without this wait it could
  // pass before a wrong hover picture had time to appear.
  PumpFor(200ms);
  // While AutoPlay runs, its own button shows the stop picture, Collapse stays normal and the two
  // hint buttons are disabled.
  ExpectPictures("AutoPlay running, the pointer over Play Hint", [&](int id) {
    if (id == window::IdAutoPlay) return window::AutoPlayStop.normal;
    return id == window::IdCollapse ? start(id).normal : start(id).disabled;
  });
}

}  // namespace
}  // namespace zelbo::win32ui
