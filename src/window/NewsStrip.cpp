/*
 * Composes the news line and works out which part of it each paint shows. NewsLine rebuilds the
 * text from its items and the tick count, raising the revision only on a change. NewsScroll keeps
 * the start position between paints, and PiecesShown cuts one of its paints into tail, separator
 * and head.
 */
#include "window/NewsStrip.h"

#include <algorithm>

namespace zelbo::window {

std::vector<std::string> NewsTags() { return {"ALL", "MURKWELL", "CASINO", "VANTRO"}; }

bool NewsLine::Begin(std::vector<TickerItem> items, std::time_t now) {
  items_ = std::move(items);
  tick_ = 0;
  Compose(now);
  return !text_.empty();
}

bool NewsLine::Rebuild(std::time_t now) {
  Compose(now);
  ++tick_;
  return !text_.empty();
}

void NewsLine::Compose(std::time_t now) {
  std::string line;
  BuildTickerText(items_, tags_, tick_, now, line);
  // An equal line leaves the revision alone, so nothing is measured again.
  if (line == text_) return;
  text_ = std::move(line);
  ++revision_;
}

NewsScroll::Paint NewsScroll::Next(int length, int fit, const std::function<bool(int)>& continuesCharacter) {
  if (index_ >= length) index_ = 0;
  // Returns before index_ moves, so a line that fits does not scroll.
  if (fit >= length) return {0, false, length};
  const int separator = int(sizeof(TickerSeparator)) - 1;
  Paint paint;
  paint.from = index_;
  // With length 10 and fit 4, a start at 6 leaves 4 units and does not wrap; a start at 7 leaves 3
  // and does.
  paint.wrapped = length - paint.from < fit;
  paint.size = length - paint.from + (paint.wrapped ? separator + length : 0);
  ++index_;
  // Steps over the second half of a character, which must not be split.
  if (index_ < length && continuesCharacter(index_)) ++index_;
  if (index_ >= length) index_ = 0;
  return paint;
}

void NewsScroll::LineChanged(int length) {
  if (index_ >= length) index_ = 0;
}

ShownPieces PiecesShown(int length, const NewsScroll::Paint& paint, int count, int separatorLength) {
  ShownPieces pieces;
  pieces.tailFrom = std::min(paint.from, length);
  // With length 10, start 7, count 12 and a separator of 5, the tail takes 3, the separator 5 and
  // the head the last 4. A negative count gives no units.
  pieces.tailCount = std::clamp(length - pieces.tailFrom, 0, std::max(count, 0));
  int rest = count - pieces.tailCount;
  if (!paint.wrapped || rest <= 0) return pieces;
  pieces.separatorCount = std::min(rest, separatorLength);
  rest -= pieces.separatorCount;
  pieces.headCount = std::min(rest, length);
  return pieces;
}

}  // namespace zelbo::window
