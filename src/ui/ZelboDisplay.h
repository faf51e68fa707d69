#pragma once
// The status panel: a picture of the game's controls as the state reading last saw
// them, on the part of the window skin beneath it. Coloured skull, BET ONE and BET MAX
// while the bet buttons are live, grey ones otherwise, a PLAY button alone when the
// game offers it, and for a hint a red pointer above the control to press, drawn by
// exactly one paint. Every paint is composed off screen first.

#include <QLabel>
#include <QPoint>

#include <array>
#include <string>

#include "play/Engine.h"
#include "ui/CTransBmp.h"

namespace zelbo::ui {

class ZelboDisplay : public QLabel {
 public:
  // Where the panel lies on the skin: its pixels there are the panel's background.
  static constexpr QPoint SkinOffset{11, 11};
  // Entries of the picture table.
  enum PictureIndex { Pointer, BetOneColour, BetMaxColour, SkullColour, PlayButton, BetOneGrey, BetMaxGrey, SkullGrey };
  static constexpr int PointCount = 250;
  // The hint pointer is drawn this far above the marked control's point.
  static constexpr int PointerLift = 12;

  explicit ZelboDisplay(QWidget* parent = nullptr);

  // A fresh game state (or the 250-dot no-game state); repaints the whole panel.
  void SetStateCode(const std::string& code);
  // Marks the first move of the list for the next paint; an empty list marks nothing.
  // Repaints the whole panel either way.
  void ShowHint(const MoveList& moves);

  [[nodiscard]] const std::string& StateCode() const { return stateString_; }
  // The pending pointer's control point; (-1, -1) when none is pending.
  [[nodiscard]] QPoint Marker() const { return {markerX_, markerY_}; }
  // Where the table places a move code's picture and pointer; (-1, -1) for none.
  [[nodiscard]] static QPoint PointOf(int moveCode);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Repaints after the current call unless the screen already shows that picture.
  void RequestRepaint();

  std::string stateString_;
  QImage background_;
  int markerX_ = -1;
  int markerY_ = -1;
  std::array<CTransBmp, 9> pictures_;
  // What the last paint showed, so that a repaint that would change nothing is skipped.
  bool painted_ = false;
  std::string paintedState_;
  QPoint paintedPointer_{-1, -1};
  bool repaintQueued_ = false;
};

}  // namespace zelbo::ui
