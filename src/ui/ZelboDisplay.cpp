#include "ui/ZelboDisplay.h"

#include "play/GameScreen.h"
#include "ui/CBufferDC.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

constexpr int SkinBitmap = 156;
constexpr std::size_t NoGameLength = 250;

// Only the controls the panel pictures have a place; every other entry is "none".
constexpr std::array<QPoint, ZelboDisplay::PointCount> MakePoints() {
  std::array<QPoint, ZelboDisplay::PointCount> points{};
  for (QPoint& p : points) p = QPoint(-1, -1);
  points[Spin] = QPoint(129, 80);
  points[BetOne] = QPoint(25, 72);
  points[BetMax] = QPoint(25, 110);
  points[Play] = QPoint(60, 72);
  return points;
}

constexpr std::array<QPoint, ZelboDisplay::PointCount> Points = MakePoints();

}  // namespace

ZelboDisplay::ZelboDisplay(QWidget* parent)
    : QLabel(parent),
      stateString_(NoGameState()),
      background_(LoadBitmapResource(SkinBitmap)),
      pictures_{CTransBmp(158), CTransBmp(184), CTransBmp(185), CTransBmp(183), CTransBmp(195),
                CTransBmp(188), CTransBmp(187), CTransBmp(186), CTransBmp()} {
  // Every paint covers the whole panel with the skin first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZelboDisplay::SetStateCode(const std::string& code) {
  stateString_ = code;
  RequestRepaint();
}

void ZelboDisplay::ShowHint(const MoveList& moves) {
  if (!moves.empty()) {
    const QPoint point = PointOf(moves.front());
    markerX_ = point.x();
    markerY_ = point.y();
  }
  RequestRepaint();
}

void ZelboDisplay::RequestRepaint() {
  if (repaintQueued_) return;
  repaintQueued_ = true;
  // Decided once the caller is done: the controller hands over a state and then its
  // hint, and the two together often give the very picture already on the screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        repaintQueued_ = false;
        const bool noGame = stateString_.size() == NoGameLength;
        const QPoint pointer = noGame ? QPoint(-1, -1) : Marker();
        if (!painted_ || stateString_ != paintedState_ || pointer != paintedPointer_) {
          update();
          return;
        }
        // The same picture: the pointer on the screen is the one this paint would draw.
        if (!noGame) markerX_ = markerY_ = -1;
      },
      Qt::QueuedConnection);
}

QPoint ZelboDisplay::PointOf(int moveCode) {
  if (moveCode < 0 || moveCode >= PointCount) return {-1, -1};
  return Points[std::size_t(moveCode)];
}

void ZelboDisplay::paintEvent(QPaintEvent* /*event*/) {
  CBufferDC dc(this);
  dc.drawImage(QPoint(0, 0), background_, QRect(SkinOffset, size()));
  painted_ = true;
  paintedState_ = stateString_;
  paintedPointer_ = QPoint(-1, -1);
  // Without a game there are no controls to show; a pending pointer waits for one.
  if (stateString_.size() == NoGameLength) return;

  auto drawAt = [&](PictureIndex picture, int moveCode) {
    const QPoint point = PointOf(moveCode);
    pictures_[std::size_t(picture)].Draw(dc, point.x(), point.y());
  };
  const std::string& s = stateString_;
  if (s.size() >= 5 && s[Play] == 'X') {
    drawAt(PlayButton, Play);
  } else if (s.size() >= 5 && s[BetOne] == 'X' && s[BetMax] == 'X') {
    drawAt(SkullColour, Spin);
    drawAt(BetOneColour, BetOne);
    drawAt(BetMaxColour, BetMax);
  } else {
    drawAt(SkullGrey, Spin);
    drawAt(BetOneGrey, BetOne);
    drawAt(BetMaxGrey, BetMax);
  }

  if (markerX_ >= 0 && markerY_ >= 0) {
    pictures_[Pointer].Draw(dc, markerX_, markerY_ - PointerLift);
    paintedPointer_ = Marker();
    // The pointer belongs to this paint only.
    markerX_ = -1;
    markerY_ = -1;
  }
}

}  // namespace zelbo::ui
