/*
 * Remembers what each slot last showed, so a caller gets a text back only when it has something to
 * draw, and lets a notice stand in for the state line's text until its time is up.
 */
#include "window/StatusTexts.h"

#include "play/PlayController.h"

namespace zelbo::window {

std::optional<std::string> StatusLines::Write(int line, const std::string& text, Clock::time_point now) {
  if (line < 0 || line >= SlotCount) return std::nullopt;
  const std::string& shown = line == StateLine && NoticeHolds(now) ? notice_ : text;
  std::string& current = shown_[std::size_t(line)];
  if (shown == current) return std::nullopt;
  current = shown;
  return current;
}

std::optional<std::string> StatusLines::Notice(const std::string& text, bool windowSeen, Clock::time_point now) {
  notice_ = text;
  noticeSeenSince_.reset();
  if (windowSeen) noticeSeenSince_ = now;
  return Write(StateLine, text, now);
}

void StatusLines::WindowShown(Clock::time_point now) {
  if (!notice_.empty() && !noticeSeenSince_) noticeSeenSince_ = now;
}

bool StatusLines::NoticeHolds(Clock::time_point now) {
  if (notice_.empty()) return false;
  // At exactly 10000 ms the notice still holds. One not yet seen has no start time and does not
  // run out.
  if (noticeSeenSince_ && now - *noticeSeenSince_ > NoticeShownFor) notice_.clear();
  return !notice_.empty();
}

}  // namespace zelbo::window
