/*
 * Decides what the status panel draws and whether it needs drawing again. SetStateCode and
 * ShowHint only store the new state and the pending pointer. Paint turns them into placed pictures
 * and remembers what it showed, and NeedsRepaint compares the pending values with that memory.
 */
#include "window/Panel.h"

#include <array>

#include "play/GameScreen.h"

namespace zelbo::window {
namespace {

constexpr int PointCount = 250;
constexpr Point None{-1, -1};

}  // namespace

int PanelBitmap(PanelPicture picture) {
  // In the order of PanelPicture, which serves as the index: Pointer gives 158, SkullGrey 186. A
  // new picture must be added at the same place in both.
  constexpr std::array<int, PanelPictureCount> bitmaps = {158, 184, 185, 183, 195, 188, 187, 186};
  return bitmaps[std::size_t(picture)];
}

Point PointOf(int moveCode) {
  if (moveCode < 0 || moveCode >= PointCount) return None;
  switch (moveCode) {
    case Spin: return {129, 80};
    case BetOne: return {25, 72};
    case BetMax: return {25, 110};
    case Play: return {60, 72};
    default: return None;
  }
}

StatusPanel::StatusPanel() : state_(NoGameState()) {}

void StatusPanel::SetStateCode(std::string code) { state_ = std::move(code); }

void StatusPanel::ShowHint(const MoveList& moves) {
  // A first move without a place sets (-1, -1), which also drops a pointer still pending.
  if (!moves.empty()) marker_ = PointOf(moves.front());
}

// Told apart by its length alone.
bool StatusPanel::NoGame() const { return state_.size() == NoGameState().size(); }

std::vector<PlacedPicture> StatusPanel::Paint() {
  painted_ = true;
  paintedState_ = state_;
  paintedPointer_ = None;
  if (NoGame()) return {};

  using enum PanelPicture;
  std::vector<PlacedPicture> drawn;
  const std::string& s = state_;
  // Shorter states say nothing of the controls; the state reading never gives one.
  if (s.size() >= 5 && s[Play] == 'X') {
    // Tested first, so an available Play hides the three other controls.
    drawn = {{PlayButton, PointOf(Play)}};
  } else if (s.size() >= 5 && s[BetOne] == 'X' && s[BetMax] == 'X') {
    // Both bets must be marked 'X'; one alone falls through to the grey pictures.
    drawn = {{SkullColour, PointOf(Spin)}, {BetOneColour, PointOf(BetOne)}, {BetMaxColour, PointOf(BetMax)}};
  } else {
    drawn = {{SkullGrey, PointOf(Spin)}, {BetOneGrey, PointOf(BetOne)}, {BetMaxGrey, PointOf(BetMax)}};
  }
  if (marker_.x >= 0 && marker_.y >= 0) {
    // A marker at Play's point (60, 72) puts the pointer at (60, 60).
    drawn.push_back({Pointer, {marker_.x, marker_.y - PointerLift}});
    paintedPointer_ = marker_;
    marker_ = None;
  }
  return drawn;
}

bool StatusPanel::NeedsRepaint() {
  const Point pointer = NoGame() ? None : marker_;
  // After a paint with a pointer and no new hint, marker_ is (-1, -1) but paintedPointer_ is not,
  // so a repaint follows and removes the pointer.
  if (!painted_ || state_ != paintedState_ || pointer != paintedPointer_) return true;
  // Without a game the pointer stays pending for a later paint.
  if (!NoGame()) marker_ = None;
  return false;
}

}  // namespace zelbo::window
