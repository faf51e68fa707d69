#pragma once
// The news strip: which items it shows, when they leave it, and how its line scrolls.
// Fetching the file and measuring text are the toolkit's; the toolkit tells how many
// of the line's leading units fit the strip, and draws what a paint shows.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "news/TickerFile.h"
#include "platform/Types.h"

namespace zelbo::window {

// An item is shown only if its tag is one of these, exactly.
[[nodiscard]] std::vector<std::string> NewsTags();
inline constexpr Colour NewsTextColour = Rgb(255, 255, 255);
inline constexpr Colour NewsBackground = Rgb(255, 0, 0);
// The largest file taken and the time the whole download may take are the news
// download's own (NewsMaxBytes, NewsTimeLimit in news/NewsFetch.h).
// One character of scrolling, and one tick of the items' lifetimes.
inline constexpr int NewsScrollMs = 150;
inline constexpr int NewsRebuildMs = 1000;

// Why the strip did not appear; nothing shows these to the user.
inline constexpr char TickerDownloadFailed[] = "Failed to download ticker file";
inline constexpr char TickerOpenFailed[] = "Failed to open ticker file";
inline constexpr char TickerFileEmpty[] = "Ticker file is empty";
inline constexpr char TickerNoPlaceholder[] = "Wrong resource ID or window handle";
inline constexpr char TickerNoSize[] = "Failed to get size of the status bar";
inline constexpr char TickerNoWindow[] = "Failed to create ticker window";

// The line the strip shows: the live items joined, composed again each second, with
// the seconds since the strip appeared counted against each item's lifetime.
class NewsLine {
 public:
  explicit NewsLine(std::vector<std::string> tags) : tags_(std::move(tags)) {}

  // The file's items, as the strip appears: the count of ticks starts at 0. True when
  // something is live, so that the strip shows.
  bool Begin(std::vector<TickerItem> items, std::time_t now);
  // Each second: the line composed at the current tick, then the tick counted. An item
  // of lifetime L shows for the ticks 0 to L - 1. False once nothing is live: the strip
  // goes for the rest of the run.
  bool Rebuild(std::time_t now);

  [[nodiscard]] const std::string& Text() const { return text_; }
  // Goes up each time the text changes, so that a toolkit converts and measures a
  // line only when it is new.
  [[nodiscard]] std::uint64_t Revision() const { return revision_; }
  [[nodiscard]] std::int32_t TickCount() const { return tick_; }
  [[nodiscard]] const std::vector<TickerItem>& Items() const { return items_; }

 private:
  void Compose(std::time_t now);

  std::vector<std::string> tags_;
  std::vector<TickerItem> items_;
  std::string text_;
  std::uint64_t revision_ = 0;
  std::int32_t tick_ = 0;
};

// Where each paint of the strip starts. Counted in the toolkit's units of text (UTF-16
// in both windows), moving one character per paint.
class NewsScroll {
 public:
  struct Paint {
    int from = 0;          // the paint shows the line from here on
    bool wrapped = false;  // and after its end the separator and the line again
    int size = 0;          // units shown in all
  };

  // The next paint of a line of `length` units of which the first `fit` fit the strip.
  // A line that fits is shown whole and never moves; one that does not starts one
  // character further each paint, and once its tail is shorter than the strip, the
  // tail is followed by the separator and the line again. `continuesCharacter(i)` says
  // whether unit i is the second half of a character, where no paint starts.
  Paint Next(int length, int fit, const std::function<bool(int)>& continuesCharacter);
  // A new line shorter than where the next paint would start: it starts from the front.
  void LineChanged(int length);
  [[nodiscard]] int Index() const { return index_; }

 private:
  int index_ = 0;
};

// The first `count` units of what a paint shows, as pieces of the line of `length`
// units and of the separator of `separatorLength`: the line from `from` on, then the
// separator, then the line's start.
struct ShownPieces {
  int tailFrom = 0;
  int tailCount = 0;
  int separatorCount = 0;
  int headCount = 0;
};
[[nodiscard]] ShownPieces PiecesShown(int length, const NewsScroll::Paint& paint, int count, int separatorLength);

}  // namespace zelbo::window
