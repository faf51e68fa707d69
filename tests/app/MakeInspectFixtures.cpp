// Draws the screenshots that `zelbo inspect` is tested on, with what each one shows
// in a JSON file beside it. Run it again only to change the set:
//   build/bin/zelbo_make_inspect_fixtures tests/data/inspect

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>

#include <cstdio>
#include <optional>
#include <string>

#include "app/QtImages.h"
#include "play/GameGeometry.h"
#include "tests/support/GameScene.h"

namespace {

using namespace zelbo;
using test::GameLook;

// One picture and the report expected for it. A drawn game need not be a found one: `origin` says
// where the game is painted, `located` whether the assistant should find it. A row with `located`
// true must have an `origin`, because main reads it without a further check.
struct Fixture {
  const char* name;
  int width, height;
  std::optional<Point> origin;  // where the game is drawn, if at all
  GameLook look;
  // What the assistant should report.
  bool located;
  // Null when nothing is located, and written as JSON null. Otherwise the character at index 6
  // also decides one of the click points.
  const char* state;
  int bet, win;
  std::optional<int> text;
  const char* note;  // a text one of the notes must contain
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);

  // Keeps GameLook's defaults, which the first row describes as "XXX5..X" with bet 5. If those
  // defaults change, that row must change with them.
  GameLook waiting;
  GameLook spinning;
  spinning.spin = spinning.betOne = spinning.betMax = false;
  spinning.betLevel = 3;
  spinning.winAmount = 129;
  spinning.textTrigger = true;
  spinning.text = "1500";
  GameLook start;
  start.anchor = test::Anchor::Patch;
  start.spin = start.betOne = start.betMax = false;
  // With no bet level drawn, the expected state has the digit 0 and the expected bet is 0.
  start.betLevel.reset();
  start.play = true;
  GameLook noDark;
  noDark.anchorDark = false;

  // The expectations are written by hand, not taken from a run of the assistant, so they can
  // disagree with it.
  const Fixture fixtures[] = {
      {"waiting", 1200, 850, Point{700, 620}, waiting, true, "XXX5..X", 5, 0, std::nullopt, "search phase 4"},
      {"spinning-with-text", 1200, 850, Point{330, 240}, spinning, true, "...3..X", 3, 129, 1500, "stripe 998 found"},
      {"start-screen", 1000, 700, Point{420, 300}, start, true, "...0X..", 0, 0, std::nullopt,
       "fallback anchor 157 found"},
      {"no-game", 1200, 850, std::nullopt, waiting, false, nullptr, 0, 0, std::nullopt,
       "no fallback anchor (157, 193, 206)"},
      {"stripe-without-button", 1200, 850, Point{330, 240}, noDark, false, nullptr, 0, 0, std::nullopt,
       "dark run 0 of 50 pixels"},
      {"too-small", 400, 300, std::nullopt, waiting, false, nullptr, 0, 0, std::nullopt, "larger than 450 x 400"},
  };

  for (const Fixture& f : fixtures) {
    PlatformBitmap page = test::BrowserPage(f.width, f.height);
    if (f.origin) test::DrawGame(page, *f.origin, f.look);
    const QString base = folder + "/" + f.name;
    if (!ToQImage(page).save(base + ".png")) {
      std::fprintf(stderr, "cannot write %s.png\n", f.name);
      return 1;
    }
    QJsonObject expected;
    expected["located"] = f.located;
    // A game that is drawn but not located still reports 0, 0: "stripe-without-button" is painted
    // at 330, 240 and expects [0, 0].
    const Point origin = f.located ? *f.origin : Point{0, 0};
    expected["origin"] = QJsonArray{origin.x, origin.y};
    expected["state"] = f.state ? QJsonValue(f.state) : QJsonValue(QJsonValue::Null);
    expected["bet"] = f.bet;
    expected["win"] = f.win;
    expected["text"] = f.text ? QJsonValue(*f.text) : QJsonValue(QJsonValue::Null);
    QJsonArray clicks;
    for (std::size_t code = 0; code < game::ClickOffsets.size(); ++code) {
      // Nulls hold the places, so an entry's index in the array stays equal to its click code.
      if (!f.located || code == 3) {
        clicks.append(QJsonValue::Null);
        continue;
      }
      Point p{origin.x + game::ClickOffsets[code].x, origin.y + game::ClickOffsets[code].y};
      // An X at index 6 moves click 6 to the anchor's own row: "waiting" gets y 620 and x 700 +
      // AnchorButtonClickDx. "start-screen" has a dot there and keeps the offset from the table.
      if (code == 6 && f.state && f.state[6] == 'X') p = {origin.x + game::AnchorButtonClickDx, origin.y};
      clicks.append(QJsonArray{p.x, p.y});
    }
    expected["click_points"] = clicks;
    expected["note"] = f.note;
    QFile out(base + ".json");
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(QJsonDocument(expected).toJson(QJsonDocument::Indented));
  }
  return 0;
}
